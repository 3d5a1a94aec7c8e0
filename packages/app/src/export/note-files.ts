/**
 * The vault files a note names, and how its links find them: the images, links, wiki links and
 * embeds of its parsed text; a path is read against the vault's root first (the app writes its own
 * links that way), then against the note's folder; an image (an embed names the file alone) or a
 * wiki link to a file also finds it by its name anywhere in the vault.
 */
import { parseBlockMarkdown, type MarkdownBlock, type MarkdownInline } from '../markdown';
import { hasUrlScheme, splitFrontmatter } from '../model';
import { baseNameOf, isAttachmentPath, isServicePath, joinVaultPath, normalizeVaultPath, type VaultStorage } from '../vault';

/** One reference of a note to something outside it, as written. */
export interface NoteReference {
  kind: 'image' | 'link' | 'wiki';
  /** The destination or wiki target as written. */
  value: string;
}

function collectInline(nodes: readonly MarkdownInline[], out: NoteReference[]): void {
  for (const node of nodes) {
    switch (node.type) {
      case 'image':
        out.push({ kind: 'image', value: node.src });
        break;
      case 'link':
        out.push({ kind: 'link', value: node.href });
        collectInline(node.children, out);
        break;
      case 'wiki':
        out.push({ kind: 'wiki', value: node.target });
        break;
      case 'strong':
      case 'em':
      case 'strike':
      case 'mark':
        collectInline(node.children, out);
        break;
      default:
        break;
    }
  }
}

function collectBlocks(blocks: readonly MarkdownBlock[], out: NoteReference[]): void {
  for (const block of blocks) {
    switch (block.type) {
      case 'heading':
      case 'paragraph':
      case 'footnoteDef':
        collectInline(block.inline, out);
        break;
      case 'quote':
        collectBlocks(block.blocks, out);
        break;
      case 'list':
        for (const item of block.items) collectInline(item.inline, out);
        break;
      case 'table':
        for (const cell of block.header) collectInline(cell, out);
        for (const row of block.rows) for (const cell of row) collectInline(cell, out);
        break;
      default:
        break;
    }
  }
}

/** The references of a note's text (front matter left out), outside code, in order. */
export function noteReferences(text: string): NoteReference[] {
  const out: NoteReference[] = [];
  collectBlocks(parseBlockMarkdown(splitFrontmatter(text).body), out);
  return out;
}

/** A written destination split into the path it names (percent-decoded) and its "#…" part; null for a web address. */
export function localTarget(value: string): { path: string; fragment: string } | null {
  const trimmed = value.trim();
  if (trimmed === '' || hasUrlScheme(trimmed) || trimmed.startsWith('//') || trimmed.startsWith('#')) return null;
  const hash = trimmed.indexOf('#');
  const beforeHash = hash < 0 ? trimmed : trimmed.slice(0, hash);
  const query = beforeHash.indexOf('?');
  const bare = (query < 0 ? beforeHash : beforeHash.slice(0, query)).trim();
  if (bare === '') return null;
  let path = bare;
  if (bare.includes('%')) {
    try {
      path = decodeURI(bare);
    } catch {
      // Written with a "%" that starts no escape: the text is the name.
    }
  }
  return { path, fragment: hash < 0 ? '' : trimmed.slice(hash) };
}

/** The files of the vault (its service folder left out), listed once, with lookups by path and by name. */
export class VaultFiles {
  private readonly byLowerPath = new Map<string, string>();
  private readonly byName = new Map<string, string>();

  constructor(readonly paths: ReadonlySet<string>) {
    // Sorted, so that a name held by several files finds the same one every time.
    for (const path of [...paths].sort()) {
      const lower = path.toLowerCase();
      if (!this.byLowerPath.has(lower)) this.byLowerPath.set(lower, path);
      const name = baseNameOf(path).toLowerCase();
      if (!this.byName.has(name)) this.byName.set(name, path);
    }
  }

  /** Every file below the root, one listing per folder. */
  static async list(storage: Pick<VaultStorage, 'list'>): Promise<VaultFiles> {
    const paths = new Set<string>();
    const folders = [''];
    while (folders.length > 0) {
      const folder = folders.pop()!;
      let entries;
      try {
        entries = await storage.list(folder);
      } catch {
        // A folder that cannot be listed holds nothing the export can take.
        continue;
      }
      for (const entry of entries) {
        if (isServicePath(entry.path)) continue;
        if (entry.isDirectory) folders.push(entry.path);
        else paths.add(entry.path);
      }
    }
    return new VaultFiles(paths);
  }

  /** The file at a vault path, in its own letter case or another. */
  find(path: string): string | null {
    if (path === '') return null;
    if (this.paths.has(path)) return path;
    return this.byLowerPath.get(path.toLowerCase()) ?? null;
  }

  /** The file a written path names, from the vault's root first, then from the note's folder. */
  resolve(path: string, noteFolder: string): string | null {
    return this.find(normalizeVaultPath(path)) ?? (noteFolder === '' ? null : this.find(joinVaultPath(noteFolder, path)));
  }

  /** As `resolve`, then by the file's name anywhere (an embed names the file alone). */
  resolveByName(path: string, noteFolder: string): string | null {
    return this.resolve(path, noteFolder) ?? this.byName.get(baseNameOf(path).toLowerCase()) ?? null;
  }
}

/** The vault file a reference names, or null (a web address, a note, a missing file). */
export function referencedFile(files: VaultFiles, reference: NoteReference, noteFolder: string): string | null {
  const target = localTarget(reference.value);
  if (target === null) return null;
  if (reference.kind === 'link') return files.resolve(target.path, noteFolder);
  // A wiki link names a note unless its target is a file of a kind notes show or link to.
  if (reference.kind === 'wiki' && (!target.path.includes('.') || !isAttachmentPath(target.path))) return null;
  return files.resolveByName(target.path, noteFolder);
}
