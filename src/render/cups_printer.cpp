/*
 * Looks up a CUPS destination and submits a finished PDF to it. Both the availability check and
 * the sending go through FindDestination, so they resolve a name alike, and each frees the
 * destination it gets.
 */
#include "render/cups_printer.h"

#include <cups/cups.h>

#include <cstdlib>

namespace render {

namespace {

// The destination, or null; the caller frees it with cupsFreeDests(1, dest).
cups_dest_t* FindDestination(const std::string& wanted) {
    if (wanted.empty()) return cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    std::string name = wanted, instance;
    // "lab/draft" becomes name "lab" and instance "draft"; "lab/" leaves the instance empty, which
    // is passed as null.
    if (size_t slash = wanted.find('/'); slash != std::string::npos) {
        name = wanted.substr(0, slash);
        instance = wanted.substr(slash + 1);
    }
    return cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), instance.empty() ? nullptr : instance.c_str());
}

} // namespace

std::string WantedDestination() {
    // PRINTER wins over LPDEST; a variable set to nothing counts as unset.
    for (const char* variable : {"PRINTER", "LPDEST"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

bool CupsPrinterAvailable() {
    cups_dest_t* dest = FindDestination(WantedDestination());
    if (!dest) return false;
    cupsFreeDests(1, dest);
    return true;
}

bool SendPdfToCups(const std::string& pdfPath, const std::string& title, const std::string& destName,
                   std::string& error) {
    const std::string wanted = destName.empty() ? WantedDestination() : destName;
    cups_dest_t* dest = FindDestination(wanted);
    if (!dest) {
        error = wanted.empty() ? "no default printer" : "no printer " + wanted;
        // Statuses up to this one are successes, so the scheduler's text is added only for a real
        // error.
        if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) error += std::string(" (") + cupsLastErrorString() + ")";
        return false;
    }
    cups_option_t* options = nullptr;
    int optionCount = 0;
    // The print call takes just the queue name, so options saved with the destination or its
    // instance must be copied into the job.
    for (int i = 0; i < dest->num_options; ++i)
        optionCount = cupsAddOption(dest->options[i].name, dest->options[i].value, optionCount, &options);
    // Added last, because cupsAddOption replaces an earlier value of the same name.
    optionCount = cupsAddOption("document-format", CUPS_FORMAT_PDF, optionCount, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name, pdfPath.c_str(), title.c_str(), optionCount, options);
    // Job ids start above 0; 0 means nothing was queued.
    if (job == 0) error = cupsLastErrorString() ? cupsLastErrorString() : "the job was refused";
    cupsFreeOptions(optionCount, options);
    cupsFreeDests(1, dest);
    return job != 0;
}

} // namespace render
