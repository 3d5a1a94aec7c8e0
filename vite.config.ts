import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The built page is embedded into the host: every asset stays a file of its own (so the host can hash
// and serve it) and nothing may need an inline script under the content security policy.
export default defineConfig({
  plugins: [react()],
  // Builds that offer encryption in the interface: PERNOKA_ENCRYPTION_OFFER=1 (the default build does not).
  // The build identifier the about page shows: PERNOKA_BUILD_ID (the page says "dev" without one).
  define: {
    ...(process.env.PERNOKA_ENCRYPTION_OFFER === '1' ? { __PERNOKA_ENCRYPTION_OFFER__: 'true' } : {}),
    __PERNOKA_BUILD_ID__: JSON.stringify(process.env.PERNOKA_BUILD_ID ?? ''),
  },
  base: '/',
  publicDir: 'public',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    target: 'es2022',
    sourcemap: false,
    // The editor is a chunk of its own, with the language packages its Markdown loads at once; the page
    // preloads them beside the main script (code languages named by a block stay chunks loaded later).
    rolldownOptions: {
      output: {
        codeSplitting: {
          includeDependenciesRecursively: false,
          groups: [
            // What the main script and the editor share: the module runtime, the preload helper and React.
            { name: 'runtime', test: /rolldown[\\/]runtime|vite[\\/]preload-helper|node_modules[\\/](react|react-dom|scheduler)[\\/]/ },
            { name: 'lang-markdown', test: /node_modules[\\/]@(codemirror[\\/]lang-markdown|lezer[\\/]markdown)[\\/]/ },
            { name: 'lang-html', test: /node_modules[\\/]@(codemirror[\\/]lang-html|lezer[\\/]html)[\\/]/ },
            { name: 'lang-css', test: /node_modules[\\/]@(codemirror[\\/]lang-css|lezer[\\/]css)[\\/]/ },
            { name: 'lang-javascript', test: /node_modules[\\/]@(codemirror[\\/]lang-javascript|lezer[\\/]javascript)[\\/]/ },
            { name: 'autocomplete', test: /node_modules[\\/]@codemirror[\\/]autocomplete[\\/]/ },
            {
              name: 'editor',
              test: /node_modules[\\/](@codemirror[\\/](state|view|language|language-data|streamparser|commands|search|lint)|@lezer[\\/](common|highlight|lr)|@marijn[\\/]find-cluster-break|style-mod|w3c-keyname|crelt)[\\/]/,
            },
          ],
        },
      },
    },
  },
  server: { port: 5183, strictPort: true },
});
