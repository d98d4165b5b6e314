// A library without a version record of its own that depends on one with a
// record: the dependency's record must not be taken for this library's.
extern "C" int platform_test_versioned_value();

extern "C" __attribute__((visibility("default"))) int platform_test_unversioned_value()
{
    return platform_test_versioned_value() + 1;
}
