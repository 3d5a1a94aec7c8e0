import { createContext } from 'react';
import type { AppController } from '../controller';

/** The controller of the page; null outside `AppProvider`. */
export const AppContext = createContext<AppController | null>(null);
