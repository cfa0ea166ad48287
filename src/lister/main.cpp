#include <cstdio>

#include "common/usage/usage_request.h"
#include "lister/lister.h"
#include "platform/host.h"
#include "printer/listing_renderers.h"
#include "printer/render_module.h"

int main(int argc, char** argv) {
    if (int code = common::AnswerUsageRequest(argc, argv, lister::ListerUsage); code >= 0) return code;
    const int code = platform::RunMain(argc, argv, lister::ListerMain, &printer::ListingRenderers());
    // Once the screen is handed back: why a PDF or a print job could not be made.
    if (const std::string& failure = printer::RenderModuleFailure(); !failure.empty())
        std::fprintf(stderr, "tav: no PDF or print job can be made: %s\n", failure.c_str());
    return code;
}
