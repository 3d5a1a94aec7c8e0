/**
 * An image over the whole window: closes on Escape, a click beside it or a long downward drag; with
 * `onWidth` it steps the image's display width, with `onCrop` it crops the image to a drawn rectangle.
 */
import { useEffect, useRef, useState, type PointerEvent } from 'react';
import { createPortal } from 'react-dom';
import { CloseIcon, IconButton } from '@pernoka/ui';
import { useStrings } from '../../app/hooks';
import type { CropRect } from '../../notes';
import { CLOSE_DRAG_PX, MIN_CROP_FRACTION, viewerOpacity, widthStep } from './widths';

export interface ImageViewerProps {
  src: string | null;
  alt: string;
  onClose: () => void;
  width?: number | null;
  onWidth?: (width: number | null) => void;
  onCrop?: (rect: CropRect) => Promise<boolean>;
}

interface Point {
  x: number;
  y: number;
}

const clamp = (value: number) => Math.min(1, Math.max(0, value));

export function spanRect(a: Point, b: Point): CropRect {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), width: Math.abs(a.x - b.x), height: Math.abs(a.y - b.y) };
}

export function cropApplies(rect: CropRect | null): boolean {
  return rect !== null && rect.width >= MIN_CROP_FRACTION && rect.height >= MIN_CROP_FRACTION;
}

export function ImageViewer({ src, alt, onClose, width = null, onWidth, onCrop }: ImageViewerProps) {
  const strings = useStrings();
  const { attachments } = strings;
  const root = useRef<HTMLDivElement>(null);
  const image = useRef<HTMLImageElement>(null);
  const dragStart = useRef<number | null>(null);
  /** The distance as the last move left it, so a release right after a move reads that move. */
  const dragDistance = useRef(0);
  const cropStart = useRef<Point | null>(null);
  const [drag, setDrag] = useState(0);
  const [cropping, setCropping] = useState(false);
  const [rect, setRect] = useState<CropRect | null>(null);
  const [busy, setBusy] = useState(false);
  const latestClose = useRef(onClose);
  latestClose.current = onClose;

  useEffect(() => {
    if (src === null) return undefined;
    setDrag(0);
    dragStart.current = null;
    dragDistance.current = 0;
    root.current?.focus();
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      latestClose.current();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [src]);

  if (src === null) return null;

  const pointInImage = (event: PointerEvent): Point | null => {
    const box = image.current?.getBoundingClientRect();
    if (!box || box.width <= 0 || box.height <= 0) return null;
    return { x: clamp((event.clientX - box.left) / box.width), y: clamp((event.clientY - box.top) / box.height) };
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (cropping) {
      const point = pointInImage(event);
      if (point === null) return;
      cropStart.current = point;
      setRect({ ...point, width: 0, height: 0 });
      return;
    }
    dragStart.current = event.clientY;
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (cropping) {
      const start = cropStart.current;
      const point = start && pointInImage(event);
      if (start && point) setRect(spanRect(start, point));
      return;
    }
    if (dragStart.current === null) return;
    dragDistance.current = Math.max(0, event.clientY - dragStart.current);
    setDrag(dragDistance.current);
  };
  const onPointerEnd = () => {
    if (cropping) {
      cropStart.current = null;
      return;
    }
    const distance = dragDistance.current;
    dragStart.current = null;
    dragDistance.current = 0;
    setDrag(0);
    if (distance >= CLOSE_DRAG_PX) onClose();
  };

  const leaveCrop = () => {
    setCropping(false);
    setRect(null);
    cropStart.current = null;
  };
  const apply = async () => {
    if (!onCrop || rect === null) return;
    setBusy(true);
    try {
      if (await onCrop(rect)) leaveCrop();
    } finally {
      setBusy(false);
    }
  };

  return createPortal(
    <div
      ref={root}
      className="pa-viewer"
      role="dialog"
      aria-modal="true"
      aria-label={alt || attachments.title}
      tabIndex={-1}
      style={{ opacity: viewerOpacity(drag) }}
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerEnd}
      onPointerCancel={onPointerEnd}
    >
      <div className="pa-viewer__bar" onPointerDown={(event) => event.stopPropagation()}>
        {onWidth && (
          <div className="pa-viewer__sizes">
            <button type="button" className="pa-viewer__size" aria-label={attachments.narrower} onClick={() => onWidth(widthStep(width, -1))}>
              −
            </button>
            <button type="button" className="pa-viewer__size" aria-label={attachments.wider} onClick={() => onWidth(widthStep(width, 1))}>
              +
            </button>
            {width !== null && (
              <button type="button" className="pa-viewer__size" onClick={() => onWidth(null)}>
                {attachments.sizeReset}
              </button>
            )}
          </div>
        )}
        {onCrop && !cropping && (
          <button type="button" className="pa-viewer__size" onClick={() => setCropping(true)}>
            {attachments.crop}
          </button>
        )}
        {onCrop && cropping && (
          <div className="pa-viewer__sizes">
            <button type="button" className="pa-viewer__size" onClick={leaveCrop}>
              {strings.app.cancel}
            </button>
            <button
              type="button"
              className="pa-viewer__size pa-viewer__size--accent"
              disabled={busy || !cropApplies(rect)}
              onClick={() => void apply()}
            >
              {attachments.cropApply}
            </button>
          </div>
        )}
        <IconButton tone="ghost" icon={<CloseIcon size={20} />} label={strings.app.close} onClick={onClose} />
      </div>
      <div className="pa-viewer__stage">
        <div className="pa-viewer__frame">
        <img
          ref={image}
          className="pa-viewer__image"
          src={src}
          alt={alt}
          draggable={false}
          style={{
            transform: drag > 0 ? `translateY(${drag}px)` : undefined,
            transition: dragStart.current !== null ? 'none' : undefined,
          }}
        />
        {cropping && rect !== null && (
          <div
            className="pa-viewer__crop"
            style={{ left: `${rect.x * 100}%`, top: `${rect.y * 100}%`, width: `${rect.width * 100}%`, height: `${rect.height * 100}%` }}
          />
        )}
        </div>
      </div>
    </div>,
    document.body,
  );
}
