import type { ReactNode } from 'react';
import { SegmentedControl, accentIds, themeIds, useTheme } from '../src';
import { ButtonsCard, FieldsCard, TogglesCard, ChoiceCard, IconsCard } from './ControlCards';
import { ListCard, TreeCard } from './ListCards';
import { StatusCard, EmptyCard, TextCard } from './DisplayCards';

export function Card({ title, children, wide = false }: { title: string; children: ReactNode; wide?: boolean }) {
  return (
    <section className={wide ? 'demo-card demo-card--wide' : 'demo-card'}>
      <h2 className="demo-card__title">{title}</h2>
      {children}
    </section>
  );
}

function Switches() {
  const { preference, accent, editor, setTheme, setAccent, setEditor } = useTheme();
  return (
    <div className="demo-bar">
      <SegmentedControl
        label="Тема"
        value={preference}
        onChange={(v) => setTheme(v as typeof preference)}
        options={[{ value: 'system', label: 'Система' }, ...themeIds.map((t) => ({ value: t, label: t }))]}
      />
      <SegmentedControl
        label="Акцент"
        value={accent}
        onChange={(v) => setAccent(v as typeof accent)}
        options={accentIds.map((a) => ({ value: a, label: a }))}
      />
      <SegmentedControl
        label="Плотность"
        value={editor.compact ? 'compact' : 'comfortable'}
        onChange={(v) => setEditor({ compact: v === 'compact' })}
        options={[
          { value: 'comfortable', label: 'Обычно' },
          { value: 'compact', label: 'Плотно' },
        ]}
      />
    </div>
  );
}

export function KitPage() {
  return (
    <main className="demo">
      <header className="demo-head">
        <h1 className="demo-head__title">Набор интерфейса</h1>
        <Switches />
      </header>
      <div className="demo-grid">
        <ButtonsCard />
        <FieldsCard />
        <TogglesCard />
        <ChoiceCard />
        <ListCard />
        <TreeCard />
        <StatusCard />
        <EmptyCard />
        <TextCard />
        <IconsCard />
      </div>
    </main>
  );
}
