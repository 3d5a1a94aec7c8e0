/** TextBundle packages (Bear's Markdown export) as an import bundle. */
import { displayTitle } from '../model';
import { attachmentKindFolder } from '../notes';
import { bytesEqual } from '../vault';
import type { ChosenFiles } from './archives';
import { admittedPath, decodeImportText, emptyImportBundle, isArchiveLitter, type ImportBundle } from './bundle';

export const NO_TEXTBUNDLE_TEXT = 'В архиве не найдено ни одного пакета .textbundle';

const PACKAGE_END = '.textbundle/';
const TEXT_FILE = /^text\.(?:md|markdown)$/i;
const ASSETS = /^assets\//i;

interface TextPackage {
  path: string;
  text: string | null;
  assets: [string, Uint8Array][];
}

/** The part of a name after its last dot when that dot is not its first character. */
function extensionAfterDot(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot + 1) : '';
}

function packagesOf(files: ChosenFiles): TextPackage[] {
  const packages = new Map<string, TextPackage>();
  for (const [path, bytes] of files) {
    if (isArchiveLitter(path)) continue;
    const end = path.indexOf(PACKAGE_END);
    if (end < 0) continue;
    const packagePath = path.slice(0, end + PACKAGE_END.length - 1);
    const inner = path.slice(end + PACKAGE_END.length);
    let entry = packages.get(packagePath);
    if (entry === undefined) {
      entry = { path: packagePath, text: null, assets: [] };
      packages.set(packagePath, entry);
    }
    if (TEXT_FILE.test(inner)) entry.text = decodeImportText(bytes);
    else if (ASSETS.test(inner)) entry.assets.push([inner.slice('assets/'.length), bytes]);
  }
  return [...packages.values()];
}

function packageName(path: string): string {
  const last = path.slice(path.lastIndexOf('/') + 1);
  return last.replace(/\.textbundle$/i, '');
}

function countAndReplace(text: string, from: string, to: string): { text: string; count: number } {
  const parts = text.split(from);
  return { text: parts.join(to), count: parts.length - 1 };
}

/**
 * A free path among the bundle's assets for bytes that want `path`: the path itself when it is
 * free or holds the same bytes, else "name 2.ext", "name 3.ext" and so on.
 */
function bundleAssetPath(used: Map<string, Uint8Array>, path: string, bytes: Uint8Array): string {
  const slash = path.lastIndexOf('/');
  const base = path.slice(slash + 1);
  const dot = base.lastIndexOf('.');
  const stem = path.slice(0, dot > 0 ? slash + 1 + dot : path.length);
  const extension = dot > 0 ? base.slice(dot) : '';
  for (let n = 1; ; n++) {
    const candidate = n === 1 ? path : `${stem} ${n}${extension}`;
    const held = used.get(candidate);
    if (held === undefined || bytesEqual(held, bytes)) return candidate;
  }
}

export function importTextBundles(files: ChosenFiles): ImportBundle {
  const bundle = emptyImportBundle();
  const packages = packagesOf(files);
  if (packages.length === 0) {
    bundle.warnings.push(NO_TEXTBUNDLE_TEXT);
    return bundle;
  }
  // Packages often name their images alike ("image.png"): each keeps its own bytes under its own name.
  const used = new Map<string, Uint8Array>();
  let rewritten = 0;
  for (const pack of packages) {
    if (pack.text === null) {
      bundle.warnings.push(`${pack.path}: нет text.md`);
      continue;
    }
    let text = pack.text;
    for (const [name, bytes] of pack.assets) {
      const wanted = admittedPath(`${attachmentKindFolder(extensionAfterDot(name))}/${name}`);
      if (wanted === null) continue;
      const path = bundleAssetPath(used, wanted, bytes);
      if (!used.has(path)) {
        used.set(path, bytes);
        bundle.assets.push({ relativePath: path, data: bytes });
      }
      const replaced = countAndReplace(text, `assets/${name}`, path);
      text = replaced.text;
      rewritten += replaced.count;
    }
    const title = displayTitle(text) || packageName(pack.path);
    const name = title.replace(/[/\\:*?<>|"]/g, '-').trim();
    bundle.notes.push({ relativePath: `${name}.md`, body: text });
  }
  bundle.linksRewritten = rewritten;
  return bundle;
}
