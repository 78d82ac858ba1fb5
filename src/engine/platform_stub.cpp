// Keeps the platform library non-empty while its back ends are being written.
namespace engine { int platformStubAnchor = 0; }
