import {
  Button,
  DiffView,
  EmptyState,
  InfoIcon,
  InlineNote,
  LockIcon,
  PencilIcon,
  ProgressBar,
  SectionLabel,
  ServiceMark,
  Skeleton,
  SkeletonRows,
  SyncDot,
  YandexLogo,
  CheckIcon,
  MicrophoneIcon,
} from '../src';
import { Card } from './KitPage';

export function StatusCard() {
  return (
    <Card title="Состояния">
      <div className="demo-row">
        <SyncDot status="synced" label="Синхронизировано" />
        <SyncDot status="syncing" label="Синхронизация" />
        <SyncDot status="error" label="Ошибка" />
        <SyncDot status="offline" label="Нет сети" />
        <ServiceMark size={22} label="ПЕРНОКА" />
        <ServiceMark size={28} />
        <img src={YandexLogo} width={20} height={20} alt="Яндекс" />
      </div>
      <ProgressBar value={0.62} label="Импорт" />
      <ProgressBar label="Синхронизация" />
      <InlineNote icon={<InfoIcon />}>Заметки хранятся в обычных файлах Markdown.</InlineNote>
      <InlineNote tone="success" icon={<CheckIcon />}>
        Хранилище подключено.
      </InlineNote>
      <InlineNote tone="warning" icon={<InfoIcon />}>
        Папка недоступна, повторим через минуту.
      </InlineNote>
      <InlineNote tone="danger" icon={<LockIcon />}>
        Неверный пароль.
      </InlineNote>
      <InlineNote tone="info">Найдено 3 новых версии.</InlineNote>
      <InlineNote tone="accent" icon={<MicrophoneIcon />}>
        Заметки будут перешифрованы новым паролем.
      </InlineNote>
    </Card>
  );
}

export function EmptyCard() {
  return (
    <Card title="Пусто и загрузка">
      <EmptyState
        icon={<PencilIcon size={24} />}
        title="Здесь пока пусто"
        description="Создайте первую заметку — она появится в этом списке."
        action={<Button size="compact">Новая заметка</Button>}
      />
      <div className="demo-skeletons">
        <Skeleton variant="title" />
        <Skeleton />
        <Skeleton width={140} />
        <Skeleton variant="block" height={48} />
      </div>
      <SkeletonRows rows={2} label="Загружаем" />
    </Card>
  );
}

export function TextCard() {
  return (
    <Card title="Текст и изменения">
      <SectionLabel>Предпросмотр</SectionLabel>
      <p className="p-body demo-body">
        Съешь же ещё этих мягких французских булок, да выпей чаю. <em>Курсив</em>, <strong>жирный</strong> и{' '}
        <code className="demo-code">код()</code>.
      </p>
      <DiffView
        label="Изменения"
        lines={[
          { type: 'same', text: '# Список покупок' },
          { type: 'remove', text: '- молоко' },
          { type: 'add', text: '- овсяное молоко' },
          { type: 'add', text: '- хлеб с очень-очень-длинным-словом-которое-должно-переноситься-без-проблем' },
        ]}
      />
    </Card>
  );
}
