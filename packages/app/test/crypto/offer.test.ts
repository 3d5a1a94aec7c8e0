import { afterEach, describe, expect, it, vi } from 'vitest';

const FLAG = '__PERNOKA_ENCRYPTION_OFFER__';

describe('offering encryption', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  it.each([
    ['left undefined by the default build', undefined, false],
    ['defined true', true, true],
    ['defined as anything else', 'true', false],
  ])('is %s → %s', async (_name, value, offered) => {
    if (value !== undefined) vi.stubGlobal(FLAG, value);
    vi.resetModules();
    const { encryptionOffer } = await import('../../src/crypto/offer');
    expect(encryptionOffer).toBe(offered);
  });
});
