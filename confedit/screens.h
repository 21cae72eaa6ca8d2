// The thirteen screens of the system configuration menu; each works on Config().record.
#pragma once

namespace korv::confedit {

void SystemSettingsScreen();
void FidoAkasScreen();
void FidoSettingsScreen();
void FidoMessageBasesScreen();
void FidoCompressionScreen();
void AreafixForwardingScreen();
void UucpSettingsScreen();
void UucpCompressionScreen();
void NewsfixForwardingScreen();
void GatewaySettingsScreen();
void PrivateMailScreen();
void LogfileSettingsScreen();
void AdministratorScreen();

}  // namespace korv::confedit
