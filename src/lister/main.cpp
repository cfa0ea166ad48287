#include "lister/lister.h"
#include "platform/host.h"
#include "printer/listing_renderers.h"

int main(int argc, char** argv) { return platform::RunMain(argc, argv, ListerMain, &printer::ListingRenderers()); }
