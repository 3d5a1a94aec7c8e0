// A page that shows every kit component, for looking at themes and for the screenshot tests.
// Query: theme, accent, density (compact), typeface (serif), overlay (modal | sheet | drawer), tree (node count).
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../src/tokens.css';
import '../src/kit.css';
import './demo.css';
import { ThemeProvider, ToastProvider, defaultAppearance, sanitizeAppearance } from '../src';
import { KitPage } from './KitPage';
import { OverlayDemo } from './OverlayDemo';
import { TreeProbe } from './TreeProbe';

const params = new URLSearchParams(location.search);
const initial = sanitizeAppearance({
  ...defaultAppearance,
  theme: params.get('theme') ?? 'paper',
  accent: params.get('accent') ?? 'garnet',
  editor: {
    ...defaultAppearance.editor,
    compact: params.get('density') === 'compact',
    typeface: params.get('typeface') === 'serif' ? 'serif' : 'sans',
  },
});
const overlay = params.get('overlay');
const treeSize = Number(params.get('tree') ?? 0);

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <ThemeProvider initial={initial} persist={false}>
      <ToastProvider>
        {treeSize > 0 ? <TreeProbe size={treeSize} /> : <KitPage />}
        {overlay && <OverlayDemo kind={overlay} />}
      </ToastProvider>
    </ThemeProvider>
  </StrictMode>,
);
