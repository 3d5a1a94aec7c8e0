export interface TestCertificate {
  dir: string;
  certFile: string;
  keyFile: string;
  cert: string;
  key: string;
  remove(): void;
}
export declare function makeTestCertificate(dir?: string): TestCertificate;
