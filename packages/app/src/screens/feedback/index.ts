export { FeedbackScreen } from './FeedbackScreen';
export { FeedbackPromptBar } from './FeedbackPromptBar';
