import { describe, expect, it } from 'vitest';
import { ImportWrites, TakenError } from '../../src/import/batch-writer';
import { MemoryVaultStorage } from '../../src/vault';

const bytes = (text: string) => new TextEncoder().encode(text);

describe('import writes', () => {
  it('let go of bytes that are their own once written, and of nothing else', async () => {
    const storage = new MemoryVaultStorage();
    storage.writeSync('taken.png', bytes('чужой'));
    const writes = new ImportWrites(storage);
    const own = bytes('свой');
    const lent = bytes('чужие байты');
    const retried = bytes('ещё раз');
    const outcomes = await Promise.allSettled([writes.write('a.png', own, true), writes.write('b.png', lent), writes.write('taken.png', retried, true)]);
    expect(outcomes.map((outcome) => outcome.status)).toEqual(['fulfilled', 'fulfilled', 'rejected']);
    expect((outcomes[2] as PromiseRejectedResult).reason).toBeInstanceOf(TakenError);
    expect(new TextDecoder().decode((await storage.read('a.png'))!)).toBe('свой');
    expect(own.length).toBe(0);
    expect(new TextDecoder().decode(lent)).toBe('чужие байты');
    // A file taken meanwhile keeps its bytes for the write at the next free name.
    expect(new TextDecoder().decode(retried)).toBe('ещё раз');
    expect(new TextDecoder().decode((await storage.read('taken.png'))!)).toBe('чужой');
  });

  it('leave a view of part of a larger buffer as it is', async () => {
    const whole = bytes('0123456789');
    await new ImportWrites(new MemoryVaultStorage()).write('part.bin', whole.subarray(2, 5), true);
    expect(new TextDecoder().decode(whole)).toBe('0123456789');
  });
});
