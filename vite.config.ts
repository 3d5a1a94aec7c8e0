import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The built page is embedded into the host: every asset stays a file of its own (so the host can hash
// and serve it) and nothing may need an inline script under the content security policy.
export default defineConfig({
  plugins: [react()],
  base: '/',
  publicDir: 'public',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    target: 'es2022',
    sourcemap: false,
  },
  server: { port: 5183, strictPort: true },
});
