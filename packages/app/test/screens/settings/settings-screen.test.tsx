import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { useTheme } from '@pernoka/ui';
import { SettingsScreen, fontSizeAt, fontSizePosition, pageOfSection, valueByText } from '../../../src/screens/settings';
import { bootedWithVault } from '../../controller/fake-app-host';
import { mountWithApp } from '../../shell/render';

afterEach(cleanup);

const navItems = () =>
  [...document.querySelectorAll('.pa-settings__nav-item')].map((item) => ({
    text: item.textContent,
    current: item.getAttribute('aria-current'),
    disabled: (item as HTMLButtonElement).disabled,
  }));

/** The settings on the route's section, as the shell mounts them. */
async function settings(section: string, prepare?: (controller: Awaited<ReturnType<typeof bootedWithVault>>['controller']) => void) {
  const harness = await bootedWithVault({ 'Идеи.md': '# Идеи' });
  prepare?.(harness.controller);
  act(() => harness.controller.openSettings(section));
  function Routed() {
    const route = harness.controller.getState().route;
    return route.name === 'settings' ? <SettingsScreen section={route.section} /> : <p>{route.name}</p>;
  }
  const view = await mountWithApp(<Routed />, harness.controller);
  return { ...harness, ...view };
}

describe('the values behind the controls', () => {
  it.each([
    [14, 0],
    [20, 4],
    [17, 0],
  ])('the text size %i puts the slider at %i', (size, position) => {
    expect(fontSizePosition(size)).toBe(position);
  });

  it.each([
    ['0', 14],
    [3, 18],
    ['4', 20],
    ['5', null],
    ['-1', null],
    ['1.5', null],
  ])('the slider position %j writes %j', (position, size) => {
    expect(fontSizeAt(position)).toBe(size);
  });

  it('number options are found by their text, and no match writes nothing', () => {
    expect(valueByText([1.45, 1.65, 1.85], '1.65')).toBe(1.65);
    expect(valueByText([640, 720, 'full'], 'full')).toBe('full');
    expect(valueByText([640, 720, 'full'], '700')).toBeNull();
  });

  it.each([
    ['appearance', 'appearance'],
    ['storage', 'sync'],
    ['nonsense', null],
  ])('the section %s shows the page %s', (section, page) => {
    expect(pageOfSection(section)).toBe(page);
  });
});

describe('the frame', () => {
  it('opening with no section shows the appearance page with its item current', async () => {
    await settings('appearance');
    expect(navItems().filter((item) => item.current === 'page').map((item) => item.text)).toEqual(['Внешний вид']);
    expect(screen.getByText('Как это выглядит')).toBeTruthy();
  });

  it('an unknown section marks no item current and shows no page', async () => {
    await settings('nonsense');
    expect(navItems().every((item) => item.current === null)).toBe(true);
    expect(document.querySelector('.pa-page')!.childElementCount).toBe(0);
  });

  it('the storage section, as the boot toast opens it, shows the storage page with no item current', async () => {
    await settings('storage');
    expect(navItems().every((item) => item.current === null)).toBe(true);
    expect(document.querySelector('.pa-page')!.childElementCount).toBeGreaterThan(0);
  });

  it('several sections visited, one back returns to the screen before the settings', async () => {
    const { controller } = await settings('appearance');
    for (const label of ['Редактор', 'Вложения', 'Внешний вид']) {
      await act(async () => void fireEvent.click(screen.getByRole('button', { name: label })));
    }
    expect(controller.getState().route).toEqual({ name: 'settings', section: 'appearance' });
    await act(async () => void fireEvent.click(screen.getByRole('button', { name: 'Назад' })));
    expect(controller.getState().route).toEqual({ name: 'list' });
  });

  it.each([
    [false, true, 'БезопасностьСКОРО'],
    [true, false, 'Безопасность'],
  ])('with a vault password %s the security item is disabled: %s', async (has, disabled, text) => {
    await settings('appearance', (controller) => {
      controller.hasVaultPassword = async () => has;
    });
    expect(navItems().find((item) => item.text!.startsWith('Безопасность'))).toEqual({ text, current: null, disabled });
  });
});

/** The theme record as the controls left it. */
function ThemeProbe() {
  const theme = useTheme();
  return <output data-testid="theme">{JSON.stringify({ preference: theme.preference, accent: theme.accent, ...theme.editor })}</output>;
}

describe('the pages', () => {
  const themeNow = () => JSON.parse(screen.getByTestId('theme').textContent!);
  const choose = async (group: string, option: string) => {
    const radios = screen.getByRole('radiogroup', { name: group });
    const button = [...radios.querySelectorAll('button')].find((b) => b.textContent === option || b.getAttribute('aria-label') === option)!;
    await act(async () => void fireEvent.click(button));
  };

  async function withProbe(section: string) {
    const harness = await bootedWithVault();
    act(() => harness.controller.openSettings(section));
    const view = await mountWithApp(
      <>
        <SettingsScreen section={section} />
        <ThemeProbe />
      </>,
      harness.controller,
    );
    return { ...view, ...harness };
  }

  it('appearance controls write the appearance record at once', async () => {
    await withProbe('appearance');
    await choose('Тема', 'Графит');
    await choose('Акцент', 'Черника');
    await choose('Интерлиньяж', 'Просторный');
    await choose('Ширина колонки', 'Вся ширина');
    await choose('Поля по бокам', 'Узкие');
    await choose('Шрифт', 'Serif');
    await act(async () => void fireEvent.change(screen.getByRole('slider'), { target: { value: '4' } }));
    await act(async () => void fireEvent.click(screen.getByRole('switch', { name: 'Компактный режим' })));
    expect(themeNow()).toMatchObject({
      preference: 'graphite',
      accent: 'blueberry',
      lineHeight: 1.85,
      columnWidth: 'full',
      margins: 'narrow',
      typeface: 'serif',
      fontSize: 20,
      compact: true,
    });
    expect((screen.getByRole('slider') as HTMLInputElement).value).toBe('4');
    const swatches = [...document.querySelectorAll('.pa-swatch')].map((s) => [s.getAttribute('data-accent'), s.getAttribute('aria-checked')]);
    expect(swatches).toEqual([
      ['garnet', 'false'],
      ['blueberry', 'true'],
      ['slate', 'false'],
    ]);
  });

  it('appearance preferences of the controller are stored under their keys', async () => {
    const { controller, host } = await withProbe('appearance');
    await choose('Заметки в папке', 'И из вложенных');
    await choose('Поиск: что важнее', 'Меньше памяти');
    expect(controller.subfolderNotesValue()).toBe(true);
    expect(controller.searchModeValue()).toBe('memory');
    expect(host.prefs.values.get('list.subfolderNotes')).toBe(true);
    expect(host.prefs.values.get('search.mode')).toBe('memory');
    await act(async () => void fireEvent.click(screen.getByRole('button', { name: 'Отладочное меню' })));
    expect(controller.getState().debugOpen).toBe(true);
  });

  it('editor controls write the editor fields', async () => {
    await withProbe('editor');
    await choose('Режим редактора', 'Профессиональный');
    await choose('Маркер списка', '∗');
    await choose('Цвет маркера и номера', 'Акцентный');
    await choose('Сдвиг списка вправо', 'Широкий');
    await choose('Панель форматирования', 'Плавающая');
    const before = themeNow();
    for (const name of ['Держать строку по центру (typewriter)', 'Переносить выполненные вниз', 'Проверять орфографию']) {
      await act(async () => void fireEvent.click(screen.getByRole('switch', { name })));
    }
    expect(themeNow()).toMatchObject({
      mode: 'pro',
      listMarker: '*',
      listMarkColor: 'accent',
      listIndent: 'wide',
      panelPlacement: 'floating',
      typewriter: !before.typewriter,
      moveDone: !before.moveDone,
      spellcheck: !before.spellcheck,
    });
  });

  it('the editor mode hint describes the chosen mode', async () => {
    await withProbe('editor');
    const hint = () => screen.getByRole('radiogroup', { name: 'Режим редактора' }).parentElement!.querySelector('.pa-muted')!.textContent;
    const simple = 'В простом режиме разметка Markdown скрыта: форматируйте панелью или сочетаниями клавиш';
    const pro = 'В профессиональном режиме разметка Markdown видна там, где стоит курсор; всю разметку сразу показывает Ctrl+E';
    await choose('Режим редактора', 'Профессиональный');
    expect(hint()).toBe(pro);
    await choose('Режим редактора', 'Простой');
    expect(hint()).toBe(simple);
  });

  it('the custom folder is stored trimmed when the field loses focus, and keeps its typed text across placements', async () => {
    const { controller } = await withProbe('attachments');
    await choose('Папка вложений', 'Своя папка');
    const field = () => screen.getByLabelText('Путь к папке') as HTMLInputElement;
    await act(async () => void fireEvent.change(field(), { target: { value: '  файлы/картинки  ' } }));
    expect(controller.attachmentFolderValue()).toBe('');
    await act(async () => void fireEvent.blur(field()));
    expect(controller.attachmentFolderValue()).toBe('файлы/картинки');
    expect(screen.getByText('файлы/картинки').className).toBe('pa-tertiary-mono');
    await choose('Папка вложений', 'Рядом с заметкой');
    expect(screen.queryByLabelText('Путь к папке')).toBeNull();
    expect(screen.getByText('папка заметки')).toBeTruthy();
    await choose('Папка вложений', 'Своя папка');
    expect(field().value).toBe('  файлы/картинки  ');
  });

  it('attachment naming, large images and the library folders are stored; orphans are counted, none removed', async () => {
    const { controller, storage } = await withProbe('attachments');
    await storage.write('Images/лишнее.png', new Uint8Array([1, 2, 3]));
    await choose('Имена файлов', 'Исходное имя');
    await choose('Крупные изображения', 'Оставлять оригинал');
    await choose('Папки вложений в библиотеке', 'Скрыть');
    expect(controller.attachmentNamingValue()).toBe('original');
    expect(controller.attachmentDownscaleValue()).toBe(false);
    expect(controller.attachmentFoldersShownValue()).toBe(false);
    await act(async () => void fireEvent.click(screen.getByRole('button', { name: 'Найти неиспользуемые вложения' })));
    expect(await screen.findByText('Неиспользуемых вложений: 1')).toBeTruthy();
    expect(await storage.stat('Images/лишнее.png')).not.toBeNull();
  });
});
