export * from './report';
export * from './delivery';
export * from './queue';
