import {
  appearanceCssVariables,
  applyAppearance,
  clampPanes,
  defaultAppearance,
  defaultEditorPrefs,
  loadAppearance,
  resolveTheme,
  sanitizeAppearance,
  sanitizePanelSpot,
  saveAppearance,
  type AppearanceSettings,
} from '../src';
import { memoryStorage } from './helpers';

const key = 'pernoka.appearance';

describe('sanitizeAppearance', () => {
  it.each([
    ['null', null],
    ['a number', 42],
    ['a string', 'paper'],
    ['undefined', undefined],
  ])('reads %s as the defaults', (_, raw) => {
    expect(sanitizeAppearance(raw)).toEqual(defaultAppearance);
  });

  it.each<[string, unknown, Partial<AppearanceSettings>]>([
    ['legacy theme', { theme: 'tovelo' }, { theme: 'paper' }],
    ['unknown theme', { theme: 'sepia' }, { theme: 'system' }],
    ['theme of wrong type', { theme: 1 }, { theme: 'system' }],
    ['inherited key is no legacy id', { theme: 'constructor', accent: 'toString' }, { theme: 'system', accent: 'garnet' }],
    ['legacy accent heather', { accent: 'heather' }, { accent: 'blueberry' }],
    ['legacy accent granite', { accent: 'granite' }, { accent: 'slate' }],
    ['unknown accent', { accent: 'pink' }, { accent: 'garnet' }],
    ['kept values', { theme: 'ink', accent: 'slate' }, { theme: 'ink', accent: 'slate' }],
  ])('%s', (_, raw, expected) => {
    expect(sanitizeAppearance(raw)).toMatchObject(expected);
  });

  it('checks each editor field by itself, strictly', () => {
    const editor = sanitizeAppearance({
      editor: {
        fontSize: '16',
        lineHeight: 1.6,
        columnWidth: 800,
        margins: 'narrow',
        typeface: 'Serif',
        compact: 'true',
        typewriter: true,
        moveDone: 1,
        spellcheck: true,
        listMarker: '*',
        listMarkColor: 'blue',
        listIndent: 'wide',
        mode: 'PRO',
        panelPlacement: 'floating',
        panelSpot: { side: 'end', block: 'start', inline: -5, offset: 3 },
      },
    }).editor;
    expect(editor).toEqual({
      ...defaultEditorPrefs,
      margins: 'narrow',
      typewriter: true,
      spellcheck: true,
      listMarker: '*',
      listIndent: 'wide',
      panelPlacement: 'floating',
      panelSpot: { side: 'end', block: 'start', inline: 0, offset: 3 },
    });
  });

  it('takes an editor that is not an object as all defaults', () => {
    expect(sanitizeAppearance({ editor: 'x' }).editor).toEqual(defaultEditorPrefs);
    expect(sanitizeAppearance({ editor: null }).editor).toEqual(defaultEditorPrefs);
  });
});

describe('clampPanes', () => {
  it.each([
    [{ library: 1000, list: '300' }, { library: 420, list: 288 }],
    [{ library: 159.5, list: 560.4 }, { library: 160, list: 560 }],
    [{ library: NaN, list: Infinity }, { library: 224, list: 288 }],
    [{ library: 300.5, list: 10 }, { library: 301, list: 200 }],
    [null, { library: 224, list: 288 }],
    ['wide', { library: 224, list: 288 }],
  ])('%j → %j', (raw, expected) => {
    expect(clampPanes(raw)).toEqual(expected);
  });
});

describe('sanitizePanelSpot', () => {
  it.each([
    [null, null],
    [{ side: 'left', block: 'start', inline: 1, offset: 1 }, null],
    [{ side: 'start', block: 'end', inline: '1', offset: 1 }, null],
    [{ side: 'start', block: 'end', inline: 1, offset: NaN }, null],
    [{ side: 'start', block: 'end', inline: 12, offset: -1, extra: 1 }, { side: 'start', block: 'end', inline: 12, offset: 0 }],
  ])('%j → %j', (raw, expected) => {
    expect(sanitizePanelSpot(raw)).toEqual(expected);
  });
});

it('resolves "system" by the dark-mode setting and keeps a chosen theme', () => {
  expect(resolveTheme('system', true)).toBe('graphite');
  expect(resolveTheme('system', false)).toBe('paper');
  expect(resolveTheme('ink', false)).toBe('ink');
});

describe('appearanceCssVariables', () => {
  it.each([
    [{ fontSize: 14, lineHeight: 1.45, columnWidth: 640, margins: 'wide' }, ['0.875', '0.87879', '40rem', '1']],
    [{ fontSize: 15, lineHeight: 1.85, columnWidth: 720, margins: 'narrow' }, ['0.9375', '1.12121', '45rem', '0.25']],
    [{ fontSize: 20, lineHeight: 1.65, columnWidth: 'full', margins: 'medium' }, ['1.25', '1', 'none', '0.5']],
  ] as const)('%j', (editor, [font, line, measure, margin]) => {
    const vars = appearanceCssVariables({ ...defaultAppearance, editor: { ...defaultEditorPrefs, ...editor } });
    expect(vars).toEqual({
      '--editor-font-scale': font,
      '--editor-line-scale': line,
      '--editor-measure': measure,
      '--editor-margin-scale': margin,
    });
  });

  it('never writes "NaN" for a value a setter let through', () => {
    const editor = { ...defaultEditorPrefs, fontSize: 'big', margins: 'huge', columnWidth: undefined } as never;
    expect(Object.values(appearanceCssVariables({ ...defaultAppearance, editor }))).toEqual(['1', '1', '40rem', '0.5']);
  });
});

it('applyAppearance writes the four switches and the inline tokens', () => {
  const root = document.createElement('div');
  const theme = applyAppearance(
    root,
    { ...defaultAppearance, accent: 'slate', editor: { ...defaultEditorPrefs, compact: true, typeface: 'serif' } },
    { prefersDark: true },
  );
  expect(theme).toBe('graphite');
  expect([root.dataset.theme, root.dataset.accent, root.dataset.density, root.dataset.typeface]).toEqual([
    'graphite',
    'slate',
    'compact',
    'serif',
  ]);
  expect(root.style.getPropertyValue('--editor-measure')).toBe('40rem');
  expect(root.style.getPropertyValue('--editor-margin-scale')).toBe('0.5');
});

describe('loadAppearance and saveAppearance', () => {
  it.each([
    ['absent', undefined],
    ['empty', ''],
    ['not JSON', '{theme:'],
    ['JSON null', 'null'],
  ])('an entry that is %s loads the defaults', (_, text) => {
    const storage = memoryStorage(text === undefined ? {} : { [key]: text });
    expect(loadAppearance(storage)).toEqual(defaultAppearance);
  });

  it('a storage that throws loads the defaults and ignores the write', () => {
    const storage = memoryStorage();
    storage.failReads = true;
    storage.failWrites = true;
    expect(loadAppearance(storage)).toEqual(defaultAppearance);
    expect(() => saveAppearance(defaultAppearance, storage)).not.toThrow();
  });

  it('round-trips a record through the page storage by default', () => {
    localStorage.clear();
    const record: AppearanceSettings = { ...defaultAppearance, theme: 'ink', panes: { library: 300, list: 400 } };
    saveAppearance(record);
    expect(JSON.parse(localStorage.getItem(key)!)).toEqual(record);
    expect(loadAppearance()).toEqual(record);
  });
});
