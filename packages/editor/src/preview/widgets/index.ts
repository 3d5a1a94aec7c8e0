export { AudioPlayerWidget, clockText, nextRate, rateText } from './audio';
export { FileCardWidget } from './file-card';
export { ImageWidget, imageAlt, isRemoteImage } from './image';
export { MathWidget } from './math';
export { SummaryArrowWidget } from './summary-arrow';
export { TaskBoxWidget } from './task-box';
