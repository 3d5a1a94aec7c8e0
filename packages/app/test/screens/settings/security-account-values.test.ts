import { canChangePassword } from '../../../src/screens/settings/ChangePasswordDialog';
import { autoLockChoiceOf, minutesOfChoice } from '../../../src/screens/settings/SecurityPage';
import { accountDeletionLink } from '../../../src/screens/settings/account-mail';
import { stringsFor } from '../../../src/i18n';

describe('the password change button', () => {
  it.each([
    ['old', 'длинный1', 'длинный1', true],
    ['', 'длинный1', 'длинный1', false],
    ['old', 'семь777', 'семь777', false],
    ['old', 'длинный1', 'длинный2', false],
    ['old', 'длинный1', '', false],
  ])('current %j, new %j, repeat %j: enabled %s', (current, next, repeat, enabled) => {
    expect(canChangePassword(current, next, repeat)).toBe(enabled);
  });
});

describe('the auto-lock choice', () => {
  it.each([
    [1, '1'],
    [30, '30'],
    [null, 'never'],
    // A stored value the page does not offer shows as "never" rather than as nothing chosen.
    [7, 'never'],
  ])('%j minutes show as %j', (minutes, choice) => {
    expect(autoLockChoiceOf(minutes)).toBe(choice);
  });

  it('each choice writes its minutes, "never" none', () => {
    expect(['1', '5', '10', '30', 'never'].map((choice) => minutesOfChoice(choice as never))).toEqual([1, 5, 10, 30, null]);
  });
});

describe('the account deletion letter', () => {
  const texts = stringsFor('ru').settings.account;

  it('keeps a plus in the address and sends blanks as %20, subject before body', () => {
    const link = accountDeletionLink('anna+notes@example.test', texts, 'legal@example.test');
    expect(link.startsWith('mailto:legal@example.test?subject=')).toBe(true);
    expect(link).not.toContain('+');
    const query = new URLSearchParams(link.slice(link.indexOf('?') + 1));
    expect([...query.keys()]).toEqual(['subject', 'body']);
    expect(query.get('subject')).toBe('Удалить учётную запись ПЕРНОКА');
    expect(query.get('body')).toBe('Прошу удалить мою учётную запись ПЕРНОКА: anna+notes@example.test');
    expect(link).toContain('%20');
  });

  it('an address with a dollar sign is put in as it is', () => {
    const link = accountDeletionLink("a$'b@example.test", texts, 'legal@example.test');
    expect(new URLSearchParams(link.slice(link.indexOf('?') + 1)).get('body')).toBe("Прошу удалить мою учётную запись ПЕРНОКА: a$'b@example.test");
  });
});
