/** Set by the build (`define`) to offer encryption in the interface; the default build leaves it undefined. */
declare const __PERNOKA_ENCRYPTION_OFFER__: boolean | undefined;
