// Anchor of the report layer's library; the layer's classes live in its subfolders.
namespace kv::layer_report {
int anchor()
{
    return 0;
}
} // namespace kv::layer_report
