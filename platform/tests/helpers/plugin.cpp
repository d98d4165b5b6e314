// A library loaded at run time, with a version record.
extern "C" __attribute__((visibility("default"))) int platform_test_plugin_value()
{
    return 42;
}
