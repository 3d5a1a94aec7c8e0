/**
 * Two devices added an attachment of the same name (an original file name such as "image.png"):
 * each device's notes link their own picture. The target's file keeps the name; this device's file
 * moves to the first free numbered name beside it, and the links this device added to the name
 * (links its last synchronised text of a note does not hold) follow it.
 */
import { extractLinks, markdownLinkTarget } from '../model';
import { uniqueNameAsync } from '../notes/naming';
import { isEncryptedNotePath, isNotePath, normalizeVaultPath, parentPathOf, utf8Decode, utf8Encode } from '../vault';
import { NEW_FILE, type RemoteFile } from './backend';
import { copyParts } from './conflict-copies';
import type { RunContext, SyncEngine } from './engine';

const READ_BATCH = 200;

/** The text with every link to `from` pointing at `to` (fragments kept); null when nothing links `from`. */
export function relinkAttachment(text: string, from: string, to: string): string | null {
  if (!text.includes('](')) return null;
  const target = normalizeVaultPath(from);
  const links = extractLinks(text).filter((link) => normalizeVaultPath(splitUrl(link.url).path) === target);
  if (links.length === 0) return null;
  let out = '';
  let at = 0;
  for (const link of links) {
    const { rest } = splitUrl(link.url);
    out += `${text.slice(at, link.start)}${link.image ? '!' : ''}[${link.text}](${markdownLinkTarget(`${to}${rest}`)})`;
    at = link.end;
  }
  return out + text.slice(at);
}

function splitUrl(url: string): { path: string; rest: string } {
  const cut = Math.min(...[url.indexOf('#'), url.indexOf('?')].map((n) => (n < 0 ? url.length : n)));
  return { path: url.slice(0, cut).trim(), rest: url.slice(cut) };
}

export async function keepBothAttachments(
  engine: SyncEngine,
  path: string,
  mine: Uint8Array,
  theirs: RemoteFile,
  run: RunContext,
): Promise<void> {
  const { stem, extension } = copyParts(path);
  const fresh = await uniqueNameAsync(parentPathOf(path), stem, extension, async (candidate) => {
    if (run.local.has(candidate) || run.listed.has(candidate)) return true;
    return (await engine.storage.stat(candidate)) !== null;
  });
  const { etag, uncertain } = await engine.put(fresh, mine, NEW_FILE);
  await engine.writeLocal(fresh, mine, null);
  engine.remember(fresh, mine, etag, uncertain);
  await relinkNotes(engine, path, fresh, run);
  await engine.writeLocal(path, theirs.data, mine);
  engine.remember(path, theirs.data, theirs.etag, theirs.uncertain);
  engine.drop(run, path);
  run.result.pushed++;
  run.result.pulled++;
}

/** This device's links to the name follow its file; a note's links from its last synchronised text stay. */
async function relinkNotes(engine: SyncEngine, from: string, to: string, run: RunContext): Promise<void> {
  const notes = [...run.local].filter((path) => isNotePath(path) && !isEncryptedNotePath(path));
  const storage = engine.storage;
  for (let i = 0; i < notes.length; i += READ_BATCH) {
    const batch = notes.slice(i, i + READ_BATCH);
    const read = storage.readMany !== undefined ? await storage.readMany(batch) : await Promise.all(batch.map((path) => storage.read(path)));
    for (let j = 0; j < batch.length; j++) {
      const bytes = read[j];
      if (bytes === null) continue;
      const text = utf8Decode(bytes);
      const next = relinkAttachment(text, from, to);
      if (next === null) continue;
      const base = engine.state.entries[batch[j]]?.base;
      if (base !== undefined && relinkAttachment(base, from, to) !== null) continue;
      await engine.writeLocal(batch[j], utf8Encode(next), bytes);
      await engine.queue.enqueue(batch[j], 'put');
      await engine.refresh(batch[j]);
    }
  }
}
