export { SettingsScreen, settingsPages } from './SettingsScreen';
export { settingsSections, currentNavItem, pageOfSection, fontSizeAt, fontSizePosition, valueByText } from './settings-values';
