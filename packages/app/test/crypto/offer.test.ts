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

describe('the time-left text of a refused attempt', () => {
  it.each([
    [30_000, 'Попробуйте через 30 секунд'],
    [20_001, 'Попробуйте через 21 секунду'],
    [24_000, 'Попробуйте через 24 секунды'],
    [25_000, 'Попробуйте через 25 секунд'],
    [0, null],
  ])('%d ms left → %s', async (left, text) => {
    const { tryLaterText } = await import('../../src/crypto');
    const { errorTextsFor, stringsFor } = await import('../../src/i18n');
    expect(tryLaterText(left, stringsFor('ru'), errorTextsFor('ru'))).toBe(text);
  });
});
