import { errorTextsFor, isLocale, resolveLocale, stringsFor } from '../../src/i18n';

describe('locales', () => {
  it.each([
    ['absent', undefined, 'ru'],
    ['null', null, 'ru'],
    ['"ru"', 'ru', 'ru'],
    ['"en"', 'en', 'en'],
    ['"EN"', 'EN', 'ru'],
    ['"de"', 'de', 'ru'],
    ['"fr"', 'fr', 'ru'],
    ['the empty text', '', 'ru'],
    ['" en"', ' en', 'ru'],
    ['the number 5', 5, 'ru'],
    ['an object', { locale: 'en' }, 'ru'],
    ['a list', ['en'], 'ru'],
  ])('resolveLocale of %s', (_label, value, expected) => {
    expect(resolveLocale(value)).toBe(expected);
    expect(isLocale(value)).toBe(expected === value);
  });

  it('an unknown or missing locale gives the Russian tables', () => {
    expect(stringsFor('de').app.back).toBe('Назад');
    expect(stringsFor().app.back).toBe('Назад');
    expect(stringsFor('en').app.back).toBe('Back');
    expect(stringsFor('en').syncState.synced).toBe('Synced');
    expect(errorTextsFor('EN')).toBe(errorTextsFor('ru'));
    expect(errorTextsFor()).toBe(errorTextsFor('ru'));
    expect(errorTextsFor('en').errors.offline).toBe('Offline · everything is saved locally');
  });

  it('errorTextsFor shares its table; stringsFor gives a new record; both are read-only', () => {
    expect(errorTextsFor('en')).toBe(errorTextsFor('en'));
    expect(stringsFor('en')).not.toBe(stringsFor('en'));
    expect(Object.isFrozen(errorTextsFor('ru').errors)).toBe(true);
    expect(Object.isFrozen(stringsFor('ru').settings.sync)).toBe(true);
    expect(Object.isFrozen(stringsFor('ru').help.hotkeyGroups[0].items[0])).toBe(true);
  });
});
