/** The preview's rules for formulas, images and links to vault files, which draw widgets. */
import type { SyntaxNode } from '@lezer/common';
import { editorRuntime } from '../runtime';
import { editorStrings } from '../strings';
import type { PreviewBuild } from './build';
import { selectedImageField } from './fields';
import { AudioPlayerWidget, FileCardWidget, ImageWidget, MathWidget } from './widgets';

const IMAGE_SOURCE = /^!\[([^\]]*)\]\([ \t\n]*<?([^\s>)]*)>?/;
const LINK_SOURCE = /^\[([^\]]*)\]\([ \t\n]*(?:<([^>]*)>|([^\s>)]+))/;
const DIRECT = /^(https?:\/\/|\/\/|data:)/i;
const IMAGE_FILE = /\.(png|jpe?g|gif|webp|svg|bmp|avif|heic)$/i;
const AUDIO_FILE = /\.(mp3|ogg|opus|wav|m4a|aac|flac)$/i;

/** `$tex$` and `$$tex$$`: the source while the cursor is on it, the rendered formula otherwise. */
export function mathRule(b: PreviewBuild, node: SyntaxNode): void {
  if (b.active(node.from, node.to)) return b.mark(node.from, node.to, 'cm-p-math-src');
  const source = b.state.doc.sliceString(node.from, node.to);
  const block = source.startsWith('$$');
  const cut = block ? 2 : 1;
  const tex = source.slice(cut, source.length - cut).trim();
  if (tex === '' || source.includes('\n')) return;
  b.replace(node.from, node.to, new MathWidget(tex, block));
}

/** An image: its source faded, the picture after the text of the line where it ends. */
export function imageRule(b: PreviewBuild, node: SyntaxNode): void {
  const match = IMAGE_SOURCE.exec(b.state.doc.sliceString(node.from, node.to));
  const destination = match?.[2] ?? '';
  if (!match || destination === '') return;
  const runtime = b.state.facet(editorRuntime);
  const url = DIRECT.test(destination) ? destination : runtime.resolveAttachment(destination);
  if (url === null) return;
  b.fade(node.from, node.to, b.active(node.from, node.to));
  const selected = b.state.field(selectedImageField, false) === destination;
  const remote = b.state.facet(editorStrings).editor.remoteImage;
  b.afterLine(node.to, new ImageWidget(url, match[1]!, destination, selected, runtime.setImageWidth, remote));
}

/** A link to a vault file: a player for a sound, a card for anything else but a picture. */
export function attachmentRule(b: PreviewBuild, node: SyntaxNode): void {
  const match = LINK_SOURCE.exec(b.state.doc.sliceString(node.from, node.to));
  if (!match) return;
  const destination = (match[2] ?? match[3] ?? '').trim();
  if (destination === '' || DIRECT.test(destination)) return;
  const bare = destination.split('?')[0]!;
  if (IMAGE_FILE.test(bare)) return;
  const runtime = b.state.facet(editorRuntime);
  const url = runtime.resolveAttachment(destination);
  if (url === null) return;
  const name = match[1] || destination.split('/').pop() || destination;
  if (AUDIO_FILE.test(destination)) b.afterLine(node.to, new AudioPlayerWidget(url, name));
  else b.afterLine(node.to, new FileCardWidget(destination, name, runtime.attachmentSize(destination), runtime.openAttachment));
}
