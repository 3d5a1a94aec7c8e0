import type { CSSProperties, ReactNode } from 'react';
import type { Tone } from './chips';
import { joinClasses } from './joinClasses';

export interface SectionLabelProps {
  children?: ReactNode;
  trailing?: ReactNode;
  className?: string;
}

/** The small upper-case caption above a group of rows. */
export function SectionLabel({ children, trailing, className }: SectionLabelProps) {
  return (
    <div className={joinClasses('p-section-label', className)}>
      {children}
      {trailing}
    </div>
  );
}

export interface DiffLine {
  /** "add", "remove", or anything else for an unchanged line. */
  type: string;
  text: string;
}

export interface DiffViewProps {
  lines: DiffLine[];
  label?: string;
  className?: string;
}

export function DiffView({ lines, label, className }: DiffViewProps) {
  return (
    <div className={joinClasses('p-diff', className)} role="group" aria-label={label}>
      {lines.map((line, i) => (
        <div
          key={i}
          className={joinClasses(
            'p-diff__line',
            line.type === 'add' && 'p-diff__line--add',
            line.type === 'remove' && 'p-diff__line--remove',
          )}
        >
          {line.text}
        </div>
      ))}
    </div>
  );
}

export interface EmptyStateProps {
  icon?: ReactNode;
  title: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
  className?: string;
}

export function EmptyState({ icon, title, description, action, className }: EmptyStateProps) {
  return (
    <div className={joinClasses('p-empty', className)}>
      {icon != null && <div className="p-empty__circle">{icon}</div>}
      <p className="p-empty__title">{title}</p>
      {description != null && <p className="p-empty__description">{description}</p>}
      {action != null && <div className="p-empty__action">{action}</div>}
    </div>
  );
}

export interface InlineNoteProps {
  children?: ReactNode;
  icon?: ReactNode;
  tone?: Tone;
  className?: string;
}

export function InlineNote({ children, icon, tone = 'neutral', className }: InlineNoteProps) {
  return (
    <div className={joinClasses('p-note', tone !== 'neutral' && `p-note--${tone}`, className)}>
      {icon != null && <span className="p-note__icon">{icon}</span>}
      <div className="p-note__body">{children}</div>
    </div>
  );
}

export interface ProgressBarProps {
  /** From 0 to 1; undefined for an indeterminate bar. */
  value?: number;
  label?: string;
  className?: string;
}

export function ProgressBar({ value, label, className }: ProgressBarProps) {
  const indeterminate = value === undefined;
  const clamped = indeterminate ? 0 : Math.min(1, Math.max(0, Number.isNaN(value) ? 0 : value));
  return (
    <div
      className={joinClasses('p-progress', indeterminate && 'p-progress--indeterminate', className)}
      role="progressbar"
      aria-label={label}
      {...(indeterminate
        ? null
        : { 'aria-valuemin': 0, 'aria-valuemax': 100, 'aria-valuenow': Math.round(clamped * 100) })}
    >
      <div className="p-progress__fill" style={indeterminate ? undefined : { inlineSize: `${clamped * 100}%` }} />
    </div>
  );
}

export interface SkeletonProps {
  variant?: 'line' | 'title' | 'block';
  /** CSS length or pixels; overrides the variant's size. */
  width?: number | string;
  height?: number | string;
  className?: string;
  style?: CSSProperties;
}

/** A shimmering placeholder of content that is still loading. */
export function Skeleton({ variant = 'line', width, height, className, style }: SkeletonProps) {
  const size: CSSProperties = {};
  if (width !== undefined) size.width = width;
  if (height !== undefined) size.height = height;
  return (
    <span
      className={joinClasses('p-skeleton', `p-skeleton--${variant}`, className)}
      style={{ ...size, ...style }}
      aria-hidden="true"
    />
  );
}

export interface SkeletonRowsProps {
  rows?: number;
  label?: string;
  className?: string;
}

export function SkeletonRows({ rows = 6, label, className }: SkeletonRowsProps) {
  return (
    <div className={className} role="status" aria-busy="true" aria-label={label}>
      {Array.from({ length: Math.max(0, Math.floor(rows)) }, (_, i) => (
        <div key={i} className="p-skeleton-row">
          <Skeleton variant="title" />
          <Skeleton width="92%" />
          <Skeleton width="64%" />
        </div>
      ))}
    </div>
  );
}

export type SyncStatus = 'synced' | 'syncing' | 'error' | 'offline';

export interface SyncDotProps {
  status: SyncStatus;
  /** Accessible name and tooltip. */
  label: string;
  className?: string;
}

export function SyncDot({ status, label, className }: SyncDotProps) {
  return (
    <span
      className={joinClasses('p-sync-dot', status !== 'offline' && `p-sync-dot--${status}`, className)}
      role="img"
      aria-label={label}
      title={label}
    />
  );
}
