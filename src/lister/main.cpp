#include "common/usage/usage_request.h"
#include "lister/lister.h"
#include "platform/host.h"
#include "printer/listing_renderers.h"

int main(int argc, char** argv) {
    if (int code = AnswerUsageRequest(argc, argv, ListerUsage); code >= 0) return code;
    return platform::RunMain(argc, argv, ListerMain, &printer::ListingRenderers());
}
