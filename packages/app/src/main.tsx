import '@pernoka/ui/tokens.css';
import '@pernoka/ui/kit.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { ThemeProvider, ToastProvider } from '@pernoka/ui';
import { shellReady } from './host/commands';

function Boot() {
  return (
    <main className="pa-boot">
      <h1>ПЕРНОКА</h1>
    </main>
  );
}

const root = createRoot(document.getElementById('root')!);
root.render(
  <StrictMode>
    <ThemeProvider>
      <ToastProvider>
        <Boot />
      </ToastProvider>
    </ThemeProvider>
  </StrictMode>,
);

// Two animation frames after the first render the page tells the host it has drawn.
requestAnimationFrame(() => requestAnimationFrame(() => void shellReady().catch(() => undefined)));
