export declare const repo: string;
export declare function bundleScript(entry: string, name?: string): Promise<string>;
