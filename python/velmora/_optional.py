"""The optional packages behind BdsResult.plot and BdsResult.to_frame,
imported only when they are asked for."""

import importlib
from typing import Any

# The package's extra that installs each.
EXTRAS = {"matplotlib": "plot", "pandas": "frame"}


def needs(module: str) -> Any:
    """The module, or an ImportError that names the package to install."""
    package = module.partition(".")[0]
    try:
        return importlib.import_module(module)
    except ImportError as e:
        raise ImportError(f"this needs {package}, which is not installed: pip install 'velmora[{EXTRAS[package]}]'"
                          f" (Debian: apt-get install --no-install-recommends python3-{package})", name=package) from e
