/*
 * Answers a usage or version request first; otherwise runs InstallerMain through
 * platform::RunMain.
 */
#include "common/usage/usage_request.h"
#include "installer/installer.h"
#include "platform/host.h"

int main(int argc, char** argv) {
    if (int code = common::AnswerUsageRequest(argc, argv, installer::InstallerUsage); code >= 0) return code;
    return platform::RunMain(argc, argv, installer::InstallerMain);
}
