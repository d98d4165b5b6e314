// e2e-parameter-saver FILE: saves the two sets of saved_sets.h in turn into
// FILE until it is killed. Ends with 1 when a save fails.

#include "model/parameter_file.h"
#include "saved_sets.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const auto sets = saved_sets::Sets();
    for (unsigned i = 0;; ++i) {
        if (vlk::WriteParameterFile(argv[1], sets[i % 2]) != vlk::ParameterFileWrite::Ok)
            return 1;
    }
}
