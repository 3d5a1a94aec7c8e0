/** The display widths an image steps through in the viewer, and the viewer's gesture limits. */

/** Display widths in px, narrowest first; null stands for the image's own size. */
export const IMAGE_WIDTH_STEPS = [240, 320, 420, 560, 720] as const;
/** A downward drag this long (px) closes the viewer. */
export const CLOSE_DRAG_PX = 120;
/** Over this many px of drag the viewer fades to 40 %. */
export const FADE_DRAG_PX = 240;
/** A crop narrower or lower than this fraction of the image is not applied. */
export const MIN_CROP_FRACTION = 0.02;

export function widthStep(width: number | null, step: -1 | 1): number | null {
  const steps = IMAGE_WIDTH_STEPS;
  const last = steps.length - 1;
  if (width === null) return step < 0 ? steps[last] : null;
  let index = steps.findIndex((candidate) => candidate >= width);
  if (index < 0) index = last;
  const next = index + step;
  if (next < 0) return steps[0];
  if (next > last) return null;
  return steps[next];
}

export function viewerOpacity(drag: number): number {
  return 1 - Math.min(1, drag / FADE_DRAG_PX) * 0.6;
}
