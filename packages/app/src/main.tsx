import '@pernoka/ui/tokens.css';
import '@pernoka/ui/kit.css';
import './styles/index.css';
import { bootDesktop } from './boot/boot';
import { bindDragRegions } from './host/facilities/window-drag';
import { subscribeOpenFiles } from './intents';

// Files the system opens with the app are queued as intents from the first moment the script runs.
subscribeOpenFiles();
// The page's own title bar moves the window.
bindDragRegions();

void bootDesktop().catch((error: unknown) => console.error('[pernoka] boot failed', error));
