export declare const CHROMIUM: string;
export declare const chromiumFlags: string[];
export declare const chromiumArgs: string[];
