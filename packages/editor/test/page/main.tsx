// A page that mounts the note editor on the fixture note (or a text handed in), for the browser
// tests and the keystroke bench. Query: theme (paper | graphite).
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../ui/src/tokens.css';
import { NoteEditor, type NoteEditorHandle } from '../../src';
import { fixtureNote } from './fixture';

const params = new URLSearchParams(location.search);
document.documentElement.dataset.theme = params.get('theme') ?? 'paper';
document.body.style.margin = '0';
document.body.style.background = 'var(--bg)';

// A bench or test may hand in its own text before the page's scripts run.
const page = globalThis as unknown as { __editorDoc?: string; __editor: NoteEditorHandle | null; __changes: number };
const fill = page.__editorDoc !== undefined;
const value = page.__editorDoc ?? fixtureNote;
page.__changes = 0;

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <NoteEditor
      value={value}
      ref={(handle) => void (page.__editor = handle)}
      onChange={() => void page.__changes++}
      style={fill ? { height: '100vh' } : undefined}
      className="editor-host"
    />
  </StrictMode>,
);
