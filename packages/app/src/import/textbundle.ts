/** TextBundle packages (Bear's Markdown export) as an import bundle. */
import { codeRanges, displayTitle } from '../model';
import { attachmentKindFolder } from '../notes';
import { bytesEqual, shortContentHash } from '../vault';
import type { ChosenFiles } from './archives';
import { DistinctContents } from './distinct';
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

/** What an asset's name may be written as in the text: as it is, or percent-encoded in a link. */
interface AssetForm {
  written: string;
  /** The new path written the same way. */
  to: string;
  /** Written as the name is, not encoded. */
  raw: boolean;
}

/** "%20" for each blank (and the other characters a bare link destination cannot hold). */
const linkEncoded = (path: string): string => path.replace(/[ ()<>]/g, (ch) => encodeURIComponent(ch));

function formsOf(name: string, path: string): AssetForm[] {
  const forms: AssetForm[] = [{ written: name, to: path, raw: true }];
  const add = (written: string, to: string) => {
    if (!forms.some((form) => form.written === written)) forms.push({ written, to, raw: false });
  };
  add(linkEncoded(name), linkEncoded(path));
  try {
    add(encodeURI(name), encodeURI(path));
  } catch {
    // A name with a lone surrogate has no encoded form.
  }
  return forms;
}

/**
 * Every "assets/" + name of an asset, as written or percent-encoded, replaced by the asset's new
 * path; text inside code (inline code and fenced blocks) is left as it is. A name written as it is
 * right after "](" gets its blanks encoded, so the link stays one link.
 */
function rewriteAssetLinks(text: string, forms: readonly AssetForm[]): { text: string; count: number } {
  if (forms.length === 0 || !text.includes('assets/')) return { text, count: 0 };
  const longestFirst = [...forms].sort((a, b) => b.written.length - a.written.length);
  const code = codeRanges(text);
  const parts: string[] = [];
  let at = 0;
  let count = 0;
  for (let i = text.indexOf('assets/'); i >= 0; i = text.indexOf('assets/', i + 1)) {
    if (i < at || code.contains(i)) continue;
    const from = i + 'assets/'.length;
    const form = longestFirst.find((candidate) => text.startsWith(candidate.written, from));
    if (form === undefined) continue;
    const inLink = text.startsWith('](', i - 2);
    parts.push(text.slice(at, i), inLink && form.raw ? linkEncoded(form.to) : form.to);
    at = from + form.written.length;
    count++;
  }
  if (count === 0) return { text, count: 0 };
  parts.push(text.slice(at));
  return { text: parts.join(''), count };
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
  // Packages often name their images alike ("image.png"): each keeps its own bytes under its own name,
  // and bytes met again, under any name, are stored once.
  const used = new Map<string, Uint8Array>();
  const contents = new DistinctContents();
  let rewritten = 0;
  for (const pack of packages) {
    if (pack.text === null) {
      bundle.warnings.push(`${pack.path}: нет text.md`);
      continue;
    }
    const forms: AssetForm[] = [];
    for (const [name, bytes] of pack.assets) {
      const wanted = admittedPath(`${attachmentKindFolder(extensionAfterDot(name))}/${name}`);
      if (wanted === null) continue;
      const hash = shortContentHash(bytes);
      let path = contents.pathOf(bytes, hash);
      if (path === null) {
        path = bundleAssetPath(used, wanted, bytes);
        used.set(path, bytes);
        contents.add(bytes, path, hash);
        bundle.assets.push({ relativePath: path, data: bytes });
      }
      forms.push(...formsOf(name, path));
    }
    const replaced = rewriteAssetLinks(pack.text, forms);
    const text = replaced.text;
    rewritten += replaced.count;
    const title = displayTitle(text) || packageName(pack.path);
    const name = title.replace(/[/\\:*?<>|"]/g, '-').trim();
    bundle.notes.push({ relativePath: `${name}.md`, body: text });
  }
  bundle.linksRewritten = rewritten;
  return bundle;
}
