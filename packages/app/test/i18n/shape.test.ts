import { errorTextsFor, stringsFor } from '../../src/i18n';
import { kindsByPath, stringsByPath } from './tree';

// Both locales must have exactly the same key paths, and every value the same kind (string, function,
// list, record) in both; list items are paths too, so lists must have the same length.
describe.each([
  ['stringsFor', stringsFor],
  ['errorTextsFor', errorTextsFor],
] as const)('%s: Russian and English have the same shape', (_name, tableFor) => {
  it('same key paths, same kinds, no empty text', () => {
    const ru = kindsByPath(tableFor('ru'));
    const en = kindsByPath(tableFor('en'));
    const onlyRu = [...ru.keys()].filter((path) => !en.has(path));
    const onlyEn = [...en.keys()].filter((path) => !ru.has(path));
    const kindDiffers = [...ru].filter(([path, kind]) => en.has(path) && en.get(path) !== kind);
    expect({ onlyRu, onlyEn, kindDiffers }).toEqual({ onlyRu: [], onlyEn: [], kindDiffers: [] });
    for (const locale of ['ru', 'en'] as const) {
      const blank = stringsByPath(tableFor(locale)).filter(([, text]) => text.trim() === '' || text !== text.trim());
      expect(blank, `${locale}: empty or untrimmed texts`).toEqual([]);
    }
  });
});
