#include <cstdio>

int main(int, char**) {
    std::fputs("usage: corvane <command> [arguments]\n"
               "commands: init, process, recover, import, config validate, doctor, setup, summary models\n",
               stderr);
    return 64;
}
