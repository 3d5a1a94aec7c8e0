export { IntentQueue, deliverIntent, pageIntents, subscribeOpenFiles } from './intents';
export type { Intent, IntentHandler } from './intents';
