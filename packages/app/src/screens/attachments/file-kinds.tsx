/** The kind of an attachment file by its extension, and the icon its row shows. */
import { ImageIcon, MicrophoneIcon, PaperclipIcon } from '@pernoka/ui';

const IMAGES = new Set(['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg', 'avif', 'heic', 'bmp']);
const AUDIO = new Set(['mp3', 'ogg', 'opus', 'wav', 'm4a', 'aac', 'flac']);

export type FileKind = 'image' | 'audio' | 'other';

export function fileKindOf(name: string): FileKind {
  const dot = name.lastIndexOf('.');
  const extension = dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
  if (IMAGES.has(extension)) return 'image';
  if (AUDIO.has(extension)) return 'audio';
  return 'other';
}

export function FileKindIcon({ name }: { name: string }) {
  const kind = fileKindOf(name);
  if (kind === 'image') return <ImageIcon size={18} />;
  if (kind === 'audio') return <MicrophoneIcon size={18} />;
  return <PaperclipIcon size={18} />;
}
