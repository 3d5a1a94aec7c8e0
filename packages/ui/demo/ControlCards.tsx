import { useState } from 'react';
import * as kit from '../src';
import {
  Badge,
  Button,
  ChipRow,
  Checkbox,
  Fab,
  FilterChip,
  IconButton,
  PinDots,
  PlusIcon,
  Radio,
  SearchField,
  SegmentedControl,
  Spinner,
  Switch,
  Tag,
  TextField,
  CheckIcon,
  PencilIcon,
  TrashIcon,
  SearchIcon,
  HashIcon,
  LockIcon,
  FolderIcon,
  ClockIcon,
} from '../src';
import { Card } from './KitPage';

export function ButtonsCard() {
  return (
    <Card title="Кнопки">
      <div className="demo-row">
        <Button>Сохранить</Button>
        <Button variant="secondary">Отмена</Button>
        <Button variant="outline" iconStart={<PlusIcon />}>
          Новая заметка
        </Button>
      </div>
      <div className="demo-row">
        <Button variant="text">Подробнее</Button>
        <Button variant="destructive" iconStart={<TrashIcon />}>
          Удалить
        </Button>
        <Button loading loadingLabel="Сохраняем">
          Сохранить изменения
        </Button>
      </div>
      <div className="demo-row">
        <Button size="compact">Компактная</Button>
        <Button size="compact" variant="secondary" iconEnd={<CheckIcon />}>
          Готово
        </Button>
        <Button disabled>Недоступна</Button>
      </div>
      <Button fullWidth variant="secondary">
        Во всю ширину
      </Button>
      <div className="demo-row">
        <Fab icon={<PencilIcon size={22} />} label="Новая заметка" />
        <IconButton icon={<SearchIcon size="var(--icon-toolbar)" />} label="Поиск" />
        <IconButton icon={<PencilIcon size="var(--icon-toolbar)" />} label="Изменить" tone="ghost" />
        <IconButton icon={<PlusIcon size="var(--icon-toolbar)" />} label="Создать" tone="accent" />
        <IconButton icon={<TrashIcon />} label="В корзину" size="compact" />
        <IconButton icon={<LockIcon />} label="Заблокировано" size="compact" disabled />
        <Spinner label="Загрузка" />
      </div>
    </Card>
  );
}

export function FieldsCard() {
  const [query, setQuery] = useState('рецепты');
  return (
    <Card title="Поля">
      <TextField label="Название" placeholder="Без названия" hint="Видно в списке заметок" />
      <TextField label="Пароль хранилища" type="password" defaultValue="12345" error="Не меньше 8 символов" showError />
      <TextField label="Адрес сервера" mono defaultValue="https://dav.example.ru/" leading={<FolderIcon />} />
      <TextField label="Недоступно" disabled defaultValue="Только чтение" />
      <SearchField
        label="Поиск"
        placeholder="Искать в заметках"
        value={query}
        onChange={(e) => setQuery(e.target.value)}
        onClear={() => setQuery('')}
        clearLabel="Очистить"
      />
      <div className="demo-row">
        <PinDots filled={3} label="Введено 3 из 6" />
      </div>
    </Card>
  );
}

export function TogglesCard() {
  const [on, setOn] = useState(true);
  const [done, setDone] = useState(true);
  const [pick, setPick] = useState('md');
  return (
    <Card title="Переключатели">
      <div className="demo-col">
        <Switch label="Проверка орфографии" checked={on} onChange={(e) => setOn(e.target.checked)} />
        <Switch label="Печатная машинка" />
        <Switch label="Недоступно" disabled defaultChecked />
      </div>
      <div className="demo-col">
        <Checkbox label="Купить хлеб" strikeWhenChecked checked={done} onChange={(e) => setDone(e.target.checked)} />
        <Checkbox label="Позвонить маме" strikeWhenChecked />
        <Checkbox label="Недоступно" disabled />
      </div>
      <div className="demo-col" role="radiogroup" aria-label="Формат">
        {[
          ['md', 'Markdown'],
          ['html', 'HTML'],
          ['pdf', 'PDF'],
        ].map(([value, label]) => (
          <Radio
            key={value}
            name="format"
            value={value}
            label={label}
            checked={pick === value}
            onChange={() => setPick(value)}
          />
        ))}
      </div>
    </Card>
  );
}

export function ChoiceCard() {
  const [mode, setMode] = useState('simple');
  const [filter, setFilter] = useState(true);
  return (
    <Card title="Выбор, метки и значки">
      <SegmentedControl
        label="Режим"
        value={mode}
        onChange={setMode}
        options={[
          { value: 'simple', label: 'Простой' },
          { value: 'pro', label: 'Профи' },
          { value: 'off', label: 'Выкл.', disabled: true },
        ]}
      />
      <ChipRow label="Фильтры">
        <FilterChip active={filter} onClick={() => setFilter(!filter)} icon={<HashIcon size={13} />}>
          работа
        </FilterChip>
        <FilterChip>идеи</FilterChip>
        <FilterChip active onReset={() => undefined} resetLabel="Сбросить" icon={<ClockIcon size={13} />}>
          За неделю
        </FilterChip>
        <FilterChip onReset={() => undefined} resetLabel="Сбросить">
          Папка: Дом
        </FilterChip>
        <FilterChip disabled>нет</FilterChip>
      </ChipRow>
      <div className="demo-row">
        <Tag>книги</Tag>
        <Tag>кино</Tag>
        <Tag>путешествия</Tag>
        <Tag variant="outline">черновик</Tag>
        <Tag variant="surface" icon={<LockIcon size={12} />}>
          зашифровано
        </Tag>
      </div>
      <div className="demo-row">
        <Badge>обычный</Badge>
        <Badge tone="success">готово</Badge>
        <Badge tone="warning">ждёт</Badge>
        <Badge tone="danger">ошибка</Badge>
        <Badge tone="info">новое</Badge>
        <Badge tone="accent" icon={<CheckIcon size={11} />}>
          выбрано
        </Badge>
      </div>
    </Card>
  );
}

const iconNames = Object.keys(kit).filter((name) => name.endsWith('Icon') && name !== 'Icon');

export function IconsCard() {
  const icons = kit as unknown as Record<string, (p: { size?: number }) => React.JSX.Element>;
  return (
    <Card title="Значки" wide>
      <div className="demo-icons">
        {iconNames.map((name) => {
          const Glyph = icons[name];
          return (
            <div key={name} className="demo-icon">
              <Glyph size={24} />
              <span>{name.replace(/Icon$/, '')}</span>
            </div>
          );
        })}
      </div>
    </Card>
  );
}
