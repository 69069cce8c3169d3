function remove_folder (folder)
  % Removes a temporary folder of a test and all it holds.
  confirm_recursive_rmdir (false, 'local');
  if (exist (folder, 'dir'))
    rmdir (folder, 's');
  end
end
