import { useState } from 'react';
import {
  FolderIcon,
  HashIcon,
  ImageIcon,
  List,
  ListRow,
  LockIcon,
  PaperclipIcon,
  PinIcon,
  RotateCounterClockwiseIcon,
  SectionLabel,
  TrashIcon,
  TreeView,
  type TreeNode,
} from '../src';
import { Card } from './KitPage';

export function ListCard() {
  const [selected, setSelected] = useState('a');
  return (
    <Card title="Список">
      <List label="Заметки">
        <ListRow
          title="План на выходные"
          snippet="Съездить за город, забрать книги из библиотеки и наконец разобрать антресоль."
          meta="сегодня · 12:40"
          marks={<PinIcon size="var(--icon-inline)" />}
          selected={selected === 'a'}
          onClick={() => setSelected('a')}
          swipeRight={{ label: 'Закрепить', icon: <PinIcon />, onAction: () => undefined }}
          swipeLeft={{ label: 'В корзину', icon: <TrashIcon />, onAction: () => undefined }}
        />
        <ListRow
          title="Пароли от роутера"
          snippet="Заметка зашифрована"
          snippetMuted
          meta="вчера"
          marks={<LockIcon size="var(--icon-inline)" />}
          selected={selected === 'b'}
          onClick={() => setSelected('b')}
        />
        <ListRow
          title="Фото с дачи"
          leading={<ImageIcon size={20} />}
          meta="2,4 МБ · 12.05.2025"
          trailing={<PaperclipIcon />}
          compact
          onClick={() => setSelected('c')}
          selected={selected === 'c'}
        />
        <ListRow title="Без действия" snippet="Эту строку нельзя выбрать." />
      </List>
    </Card>
  );
}

const nodes: TreeNode[] = [
  {
    id: 'work',
    label: 'Работа',
    icon: <FolderIcon />,
    count: 12,
    children: [
      { id: 'work/meet', label: 'Встречи', icon: <FolderIcon />, count: 4 },
      {
        id: 'work/proj',
        label: 'Проекты с очень длинным названием папки',
        icon: <FolderIcon />,
        count: 7,
        children: [{ id: 'work/proj/a', label: 'Альфа', icon: <FolderIcon />, count: 0 }],
      },
    ],
  },
  { id: 'home', label: 'Дом', icon: <FolderIcon />, count: 5, children: [{ id: 'home/x', label: 'Ремонт', count: 2 }] },
  { id: 'files', label: 'Вложения', icon: <PaperclipIcon />, muted: true, count: 31 },
  { id: 'locked', label: 'Недоступно', icon: <LockIcon />, disabled: true },
];

export function TreeCard() {
  const [selected, setSelected] = useState('work/meet');
  return (
    <Card title="Дерево">
      <SectionLabel trailing={<RotateCounterClockwiseIcon size={12} />}>Папки</SectionLabel>
      <TreeView
        label="Папки"
        nodes={nodes}
        selectedId={selected}
        onSelect={setSelected}
        defaultExpandedIds={['work', 'work/proj']}
      />
      <SectionLabel>Теги</SectionLabel>
      <TreeView
        label="Теги"
        nodes={[
          { id: 't1', label: 'идеи', icon: <HashIcon />, count: 9 },
          { id: 't2', label: 'книги', icon: <HashIcon />, count: 3 },
        ]}
        selectedId={selected}
        onSelect={setSelected}
      />
    </Card>
  );
}
