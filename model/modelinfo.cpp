// Keeps the model library non-empty while its first types are written.
namespace velomira::model {
int modelLibraryAnchor() { return 0; }
}
