/** The host's JSON key-value store facility (files below the app data folder). */
import { invoke, listen } from '../bridge';
import { hostEvents } from '../events';

/** What the store reports after a key changed; `exists` is false once the key was deleted. */
export interface StoreChange {
  path: string;
  key: string;
  value: unknown;
  exists: boolean;
}

/** Opens (or finds already open) the store file; answers its resource id. */
export function loadStore(path: string): Promise<number> {
  return invoke<number>('plugin:store|load', { path });
}

/** The stored value and whether the key exists at all (an absent key and a stored null differ). */
export async function storeGet(rid: number, key: string): Promise<{ value: unknown; exists: boolean }> {
  const answer = await invoke<[unknown, boolean]>('plugin:store|get', { rid, key });
  const exists = Array.isArray(answer) && answer[1] === true;
  return { value: exists ? answer[0] : undefined, exists };
}

/** Every key of the store with its value, in one request. */
export async function storeEntries(rid: number): Promise<[string, unknown][]> {
  const answer = await invoke<unknown>('plugin:store|entries', { rid });
  if (!Array.isArray(answer)) return [];
  return answer.filter((entry): entry is [string, unknown] => Array.isArray(entry) && typeof entry[0] === 'string');
}

export async function storeSet(rid: number, key: string, value: unknown): Promise<void> {
  await invoke('plugin:store|set', { rid, key, value });
}

/** Answers whether the key existed. */
export async function storeDelete(rid: number, key: string): Promise<boolean> {
  return (await invoke<boolean>('plugin:store|delete', { rid, key })) === true;
}

/** Every change of every store; the stop function works at once. */
export function onStoreChange(handler: (change: StoreChange) => void): () => void {
  return listen<StoreChange>(hostEvents.storeChange, (change) => {
    if (change && typeof change === 'object') handler(change);
  });
}
