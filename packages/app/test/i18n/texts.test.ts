import { errorTextsFor, stringsFor } from '../../src/i18n';

const ru = stringsFor('ru');
const en = stringsFor('en');
const ruErr = errorTextsFor('ru');
const enErr = errorTextsFor('en');

// Edge cases of the texts that are functions: plural forms, left-out parts, fallbacks.
const cases: [string, string, string][] = [
  ['list.words 1', ru.list.words(1), '1 слово'],
  ['list.words 2', ru.list.words(2), '2 слова'],
  ['list.words 5', ru.list.words(5), '5 слов'],
  ['list.words 11', ru.list.words(11), '11 слов'],
  ['list.words 21', ru.list.words(21), '21 слово'],
  ['list.words 22', ru.list.words(22), '22 слова'],
  ['list.words 25', ru.list.words(25), '25 слов'],
  ['list.words 111', ru.list.words(111), '111 слов'],
  ['list.words en 0', en.list.words(0), '0 words'],
  ['list.words en 1', en.list.words(1), '1 word'],
  ['list.words en 2', en.list.words(2), '2 words'],
  ['changeDone 0', ru.settings.security.changeDone(0), 'Пароль изменён · перешифровано 0 заметок'],
  ['changeDone 1', ru.settings.security.changeDone(1), 'Пароль изменён · перешифровано 1 заметка'],
  ['changeDone 3', ru.settings.security.changeDone(3), 'Пароль изменён · перешифровано 3 заметки'],
  ['changeDone 21', ru.settings.security.changeDone(21), 'Пароль изменён · перешифровано 21 заметка'],
  ['changeDone en', en.settings.security.changeDone(1), 'Password changed · 1 note(s) re-encrypted'],
  ['statusLine count only', ru.settings.sync.statusLine(null, 5, null), '5 заметок'],
  ['statusLine all three', ru.settings.sync.statusLine('12:30', 2, '3 КБ'), '12:30 · 2 заметки · 3 КБ'],
  ['firstSyncSummary, nothing kept', ru.settings.sync.firstSyncSummary(0, 0, 0), 'Выложено 0 · получено 0'],
  ['firstSyncSummary, both kept', en.settings.sync.firstSyncSummary(3, 1, 2), 'Uploaded 3 · received 1 · both versions kept: 2'],
  ['conflictsMonth 1', ru.settings.sync.conflictsMonth(1), 'Конфликтов за месяц: 1 — объединён автоматически, обе версии в истории'],
  ['conflictsMonth 2', ru.settings.sync.conflictsMonth(2), 'Конфликтов за месяц: 2 — объединены автоматически, обе версии в истории'],
  ['statusPending 3', ru.settings.sync.statusPending(3), 'Ждёт отправки: 3 изменения'],
  ['changePartial', ru.settings.security.changePartial(['a.md.enc', 'b.md.enc']), 'Не удалось перешифровать: a.md.enc · b.md.enc — они открываются прежним паролем'],
  ['dayMonth, unknown month', ru.dayMonth(5, 12), '5 '],
  ['dayMonth', ru.dayMonth(5, 4), '5 мая'],
  ['dayMonthYear en', en.dayMonthYear(1, 0, 2025), '1 January 2025'],
  ['shareFailed, empty detail', ru.note.shareFailed(''), 'Не удалось поделиться'],
  ['shareFailed, no detail', en.note.shareFailed(), 'Could not share'],
  ['shareFailed, detail', ru.note.shareFailed('нет сети'), 'Не удалось поделиться · нет сети'],
  ['renamedTags 1', ruErr.errors.renamedTags(1), 'Переименовано в 1 заметке'],
  ['renamedTags 11', ruErr.errors.renamedTags(11), 'Переименовано в 11 заметках'],
  ['renamedTags 21', ruErr.errors.renamedTags(21), 'Переименовано в 21 заметке'],
  ['renamedTags 2', ruErr.errors.renamedTags(2), 'Переименовано в 2 заметках'],
  ['renamedTags 111', ruErr.errors.renamedTags(111), 'Переименовано в 111 заметках'],
  ['renamedTags en 1', enErr.errors.renamedTags(1), 'Renamed in 1 note'],
  ['conflictSuffix empty', ruErr.notes.conflictSuffix(''), '(конфликт)'],
  ['conflictSuffix empty en', enErr.notes.conflictSuffix(''), '(conflict)'],
  ['conflictSuffix blank', ruErr.notes.conflictSuffix(' '), '(конфликт, устройство  )'],
  ['conflictSuffix device', enErr.notes.conflictSuffix('laptop'), '(conflict, device laptop)'],
  ['tryLaterIn 21', ru.crypto.tryLaterIn(21), 'Попробуйте через 21 секунду'],
  ['tryLaterIn 24', ru.crypto.tryLaterIn(24), 'Попробуйте через 24 секунды'],
  ['tryLaterIn 25', ru.crypto.tryLaterIn(25), 'Попробуйте через 25 секунд'],
  ['importer.done 3', ru.importer.done(3), 'Импортировано 3 заметки'],
  ['importer.preview', ru.importer.preview(1, 2, 5), 'Найдено: 1 заметка, 2 вложения, 5 папок'],
  ['deleteFolderQuestion 0', ru.library.deleteFolderQuestion('Архив', 0), 'Удалить папку «Архив» и 0 заметок?'],
  ['folderTrashed en', en.library.folderTrashed(1), 'Folder deleted · 1 note moved to trash'],
  ['droppedImported 1', ru.library.droppedImported(1), '1 заметка перенесена'],
  ['droppedImported 5', ru.library.droppedImported(5), '5 заметок перенесено'],
  ['openFileFolderTitle en', en.library.openFileFolderTitle('a.md'), 'Save "a.md" to'],
  ['versions.counters', ru.versions.counters(3, 1), '+3 · \u22121'],
  ['trash.ttlHint', ru.trash.ttlHint(30), 'Заметки хранятся 30 дней, потом удаляются сами'],
  ['relative.minutesAgo 1', ru.relative.minutesAgo(1), '1 минуту назад'],
  ['relative.hoursAgo 5', en.relative.hoursAgo(5), '5 hours ago'],
  ['units.kilobytes', ru.units.kilobytes(2), '2 КБ'],
  ['sync.notes 22', ru.sync.notes(22), '22 заметки'],
  ['mailNotDelivered', ruErr.errors.mailNotDelivered('a@b.ru'), 'Письмо ушло на a@b.ru. Не пришло — проверьте «Спам» или отправьте снова'],
  ['importPartial en', enErr.errors.importPartial(2, 1), 'Imported 2 · Skipped 1 — show'],
  ['storage.chosen', ruErr.storage.chosen('Заметки'), 'Заметки теперь в папке «Заметки»'],
];

// Texts that name the product, its cloud or its maker, and a few shell-wide texts, exactly.
const quoted: [string, string, string, string][] = [
  ['onboarding.step1.bulletDevices.text', ru.onboarding.step1.bulletDevices.text, 'Войдите, и Облако Пернок покажет ту же папку на Android, Windows и в браузере.', en.onboarding.step1.bulletDevices.text],
  ['settings.sync.cloud', ru.settings.sync.cloud, 'Облако Пернок', en.settings.sync.cloud],
  ['onboarding.step2.options.cloud.title', ru.onboarding.step2.options.cloud.title, 'Облако Пернок', en.onboarding.step2.options.cloud.title],
  ['debug.backends.pernoka', ru.debug.backends.pernoka, 'Облако Пернок', en.debug.backends.pernoka],
  ['signIn.notesTermsLink', ru.signIn.notesTermsLink, 'Особые условия ПЕРНОК', en.signIn.notesTermsLink],
  ['settings.about.legalNotes', ru.settings.about.legalNotes, 'Особые условия ПЕРНОК', en.settings.about.legalNotes],
  ['signIn.tovelo', ru.signIn.tovelo, 'Войти через ТОВЕЛО', en.signIn.tovelo],
  ['settings.about.publisherName', ru.settings.about.publisherName, 'ТОВЕЛО', en.settings.about.publisherName],
  ['settings.account.deleteAccountBody', ru.settings.account.deleteAccountBody, 'Прошу удалить мою учётную запись ПЕРНОКА: {email}', en.settings.account.deleteAccountBody],
  ['app.crashedHint', ru.app.crashedHint, 'Остальное приложение работает. Заметки на месте — они лежат в файлах.', en.app.crashedHint],
  ['window.restore', ru.window.restore, 'Вернуть прежний размер', en.window.restore],
];
const quotedEn: Record<string, string> = {
  'onboarding.step1.bulletDevices.text': 'Sign in, and the Pernoka Cloud shows the same folder on Android, Windows and in the browser.',
  'settings.sync.cloud': 'Pernoka Cloud',
  'onboarding.step2.options.cloud.title': 'Pernoka Cloud',
  'debug.backends.pernoka': 'Pernoka Cloud',
  'signIn.notesTermsLink': 'Special Terms for PERNOKA',
  'settings.about.legalNotes': 'Special Terms for PERNOKA',
  'signIn.tovelo': 'Sign in with TOVELO',
  'settings.about.publisherName': 'TOVELO',
  'settings.account.deleteAccountBody': 'Please delete my PERNOKA account: {email}',
  'app.crashedHint': 'The rest of the app still works. Your notes are safe — they live in files.',
  'window.restore': 'Restore down',
};

describe('texts', () => {
  it.each(cases)('%s', (_label, actual, expected) => {
    expect(actual).toBe(expected);
  });

  it.each(quoted)('%s is quoted exactly', (key, actualRu, expectedRu, actualEn) => {
    expect(actualRu).toBe(expectedRu);
    expect(actualEn).toBe(quotedEn[key]);
  });

  it('help: the shortcut keys are the same texts in both locales', () => {
    const keys = (groups: typeof ru.help.hotkeyGroups) => groups.map((g) => g.items.map(([, k]) => k));
    expect(keys(en.help.hotkeyGroups)).toEqual(keys(ru.help.hotkeyGroups));
    expect(ru.help.hotkeyGroups.map((g) => g.items.length)).toEqual([9, 4, 5, 12]);
    expect(ru.help.markdown[0][0]).toBe('# Заголовок');
    expect(ru.help.markdown[16][0]).toBe('| a | b |');
  });
});
