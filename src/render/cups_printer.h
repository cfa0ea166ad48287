// The system's printer through CUPS: the destination named by PRINTER or LPDEST (a name,
// or name/instance), else CUPS's default; the scheduler is the one CUPS_SERVER or the
// client configuration names.
#pragma once

#include <string>

namespace render {

// The destination asked for: the value of PRINTER or LPDEST, or "" for CUPS's default.
std::string WantedDestination();

// Whether that destination exists on a scheduler that answers.
bool CupsPrinterAvailable();

// Sends a PDF as one job titled title to the destination (dest "" = as WantedDestination).
// False with error set to the scheduler's reason when no job was accepted.
bool SendPdfToCups(const std::string& pdfPath, const std::string& title, const std::string& dest, std::string& error);

} // namespace render
