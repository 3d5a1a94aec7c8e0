import '@pernoka/ui/tokens.css';
import '@pernoka/ui/kit.css';
import { bootDesktop } from './boot/boot';
import { subscribeOpenFiles } from './intents';

// Files the system opens with the app are queued as intents from the first moment the script runs.
subscribeOpenFiles();

void bootDesktop().catch((error: unknown) => console.error('[pernoka] boot failed', error));
