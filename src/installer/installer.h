// The printer-settings installer: finds TAV.PRN, shows and edits its values, writes it back.
#pragma once

void InstallerMain();
